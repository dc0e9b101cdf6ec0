/*
 * Creates 32-bit top-down GDI bitmaps whose memory has the same layout as Bitmap32, so pixels move
 * between the two by one flat copy or by handing over the memory itself. Drawing goes through the
 * memory device context, and both ways of getting a picture out flush GDI first, because batched
 * drawing calls may not have reached the pixels yet.
 */
#include "platform/win32/dib.h"

#include <cstring>
#include <utility>

#include "platform/error.h"

namespace veltrane::win32 {

BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: rows run top-down, as in Bitmap32
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  return info;
}

DibSection::DibSection(int width, int height) {
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  if (width < 0 || height < 0 || std::int64_t{width} * height > gfx::Bitmap32::kMaxPixels)
    throw Error(L"The picture is too large to handle (" + std::to_wstring(width) + L" x " +
                std::to_wstring(height) + L" pixels)");
  dc_ = ::CreateCompatibleDC(nullptr);
  if (!dc_) throw Error(L"Out of system resources: cannot create a memory device context");
  // An empty size keeps its device context but has no bitmap, so bits_ stays null and the copies
  // test for that.
  if (width == 0 || height == 0) return;

  BITMAPINFO info = TopDownBitmapInfo(width, height);
  bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  // The destructor doesn't run when this constructor throws, so the device context is released
  // here.
  if (!bitmap_) {
    ::DeleteDC(dc_);
    throw Error(L"Out of system resources: cannot create a " + std::to_wstring(width) + L" x " +
                std::to_wstring(height) + L" bitmap");
  }
  previous_ = ::SelectObject(dc_, bitmap_);
  width_ = width;
  height_ = height;
}

DibSection::DibSection(const gfx::Bitmap32& picture)
    : DibSection(picture.Width(), picture.Height()) {
  if (bits_)
    std::memcpy(bits_, picture.Data(),
                static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
}

DibSection::~DibSection() {
  // GDI won't delete a bitmap that is still selected into a device context, so the earlier one
  // goes back first.
  if (previous_) ::SelectObject(dc_, previous_);
  if (bitmap_) ::DeleteObject(bitmap_);
  if (dc_) ::DeleteDC(dc_);
}

gfx::Bitmap32 DibSection::ToBitmap32() const {
  ::GdiFlush();
  gfx::Bitmap32 out(width_, height_);
  if (bits_)
    std::memcpy(out.Data(), bits_,
                static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  return out;
}

// Afterwards this object is 0 x 0 without pixels, and a second call returns an empty picture.
gfx::Bitmap32 DibSection::TakeAsBitmap32() {
  ::GdiFlush();
  if (!bitmap_) return {};
  ::SelectObject(dc_, previous_);
  previous_ = nullptr;
  // The pixels live only as long as the bitmap handle, so the handle travels along as their owner.
  void* owner = std::exchange(bitmap_, nullptr);
  auto* pixels = static_cast<gfx::Color32*>(std::exchange(bits_, nullptr));
  return gfx::Bitmap32::Adopt(
      std::exchange(width_, 0), std::exchange(height_, 0), pixels,
      [](void* bitmap) { ::DeleteObject(static_cast<HGDIOBJ>(bitmap)); }, owner);
}

void BlitBitmap32(HDC dest, int x, int y, const gfx::Bitmap32& picture) {
  if (picture.Empty()) return;
  BITMAPINFO info = TopDownBitmapInfo(picture.Width(), picture.Height());
  ::SetDIBitsToDevice(dest, x, y, static_cast<DWORD>(picture.Width()),
                      static_cast<DWORD>(picture.Height()), 0, 0, 0,
                      static_cast<UINT>(picture.Height()), picture.Data(), &info, DIB_RGB_COLORS);
}

}  // namespace veltrane::win32
