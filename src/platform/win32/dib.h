// A 32-bit top-down DIB section selected into a memory DC compatible with the
// screen: the shape in which GDI and UpdateLayeredWindow read our Bitmap32,
// whose pixel layout it shares byte for byte.
#pragma once

#include "platform/gfx/bitmap32.h"
#include "platform/win32/os_win32.h"  // <windows.h> without the macros that clash with os::Os

namespace veltrane::win32 {

class DibSection {
 public:
  // A width or height of 0 gives a memory DC with no bitmap selected, so a
  // caller can still pass an empty picture to GDI and let GDI answer.
  // Throws veltrane::Error for negative or oversized dimensions and when GDI
  // refuses to create the section.
  DibSection(int width, int height);
  explicit DibSection(const gfx::Bitmap32& picture);
  ~DibSection();
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;

  HDC Dc() const { return dc_; }
  HBITMAP Bitmap() const { return bitmap_; }
  void* Bits() const { return bits_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The pixels as a Bitmap32 after pending GDI drawing has been flushed.
  gfx::Bitmap32 ToBitmap32() const;
  // The same without a copy: the returned picture owns the section's pixels
  // from now on, and this object is left with no bitmap.
  gfx::Bitmap32 TakeAsBitmap32();

 private:
  int width_ = 0;
  int height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

// The header GDI needs to read a Bitmap32's rows as they lie in memory.
BITMAPINFO TopDownBitmapInfo(int width, int height);

// Copies `picture` onto `dest` with its top-left corner at (x, y).
void BlitBitmap32(HDC dest, int x, int y, const gfx::Bitmap32& picture);

}  // namespace veltrane::win32
