#include "platform/win32/decode_win32.h"

#include <objbase.h>
#include <wincodec.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/win32/dib.h"

namespace veltrane::win32 {
namespace {

// Owns one COM interface pointer.
template <class T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T** Out() { return &p_; }
  void** OutVoid() { return reinterpret_cast<void**>(&p_); }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// The imaging component needs COM on this thread. A thread that already
// chose the other apartment model works as well, so that answer is no
// failure, and we only undo what we did ourselves.
class ComApartment {
 public:
  ComApartment() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT hr_;
};

std::wstring Hex(std::uint32_t value) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%08X", static_cast<unsigned>(value));
  return text;
}

// The system's sentence for an error code, without the line break and full
// stop it ends with, or empty when the system has none.
std::wstring SystemText(std::uint32_t code) {
  return TrimSystemText(SystemMessageText(code));
}

[[noreturn]] void Fail(const wchar_t* formatName, const std::wstring& reason) {
  throw Error(std::wstring(L"Cannot read the ") + formatName + L" picture: " + reason);
}

void Check(HRESULT hr, const wchar_t* formatName) {
  if (SUCCEEDED(hr)) return;
  std::wstring text = SystemText(static_cast<std::uint32_t>(hr));
  if (text.empty()) text = L"the decoder reported an error";
  Fail(formatName, text + L" (" + Hex(static_cast<std::uint32_t>(hr)) + L")");
}

void CheckSize(std::int64_t width, std::int64_t height, const wchar_t* formatName) {
  if (width > INT_MAX || height > INT_MAX || width * height > gfx::Bitmap32::kMaxPixels)
    Fail(formatName, L"it is too large to handle (" + std::to_wstring(width) + L" x " +
                         std::to_wstring(height) + L" pixels)");
}

struct RasterFormat {
  const GUID* container;
  const wchar_t* name;
  bool largestFrame;  // icons hold one picture per size; show the biggest
};

gfx::Bitmap32 DecodeRaster(const RasterFormat& format, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) Fail(format.name, L"the file is empty");
  if (bytes.size() > MAXDWORD) CheckSize(INT64_MAX, 1, format.name);

  ComApartment com;
  Com<IWICImagingFactory> factory;
  Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, factory.OutVoid()),
        format.name);
  Com<IWICStream> stream;
  Check(factory->CreateStream(stream.Out()), format.name);
  Check(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                     static_cast<DWORD>(bytes.size())),
        format.name);
  Com<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoder(*format.container, nullptr, decoder.Out()), format.name);
  Check(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), format.name);

  UINT frameCount = 0;
  Check(decoder->GetFrameCount(&frameCount), format.name);
  if (frameCount == 0) Fail(format.name, L"the file holds no picture");

  UINT chosen = 0;
  if (format.largestFrame) {
    std::uint64_t largestArea = 0;
    for (UINT i = 0; i < frameCount; ++i) {
      Com<IWICBitmapFrameDecode> frame;
      Check(decoder->GetFrame(i, frame.Out()), format.name);
      UINT w = 0, h = 0;
      Check(frame->GetSize(&w, &h), format.name);
      if (std::uint64_t{w} * h > largestArea) {
        largestArea = std::uint64_t{w} * h;
        chosen = i;
      }
    }
  }

  Com<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(chosen, frame.Out()), format.name);
  UINT width = 0, height = 0;
  Check(frame->GetSize(&width, &height), format.name);
  CheckSize(width, height, format.name);

  // 32bppBGRA in memory is exactly our little-endian ARGB Color32.
  Com<IWICFormatConverter> converter;
  Check(factory->CreateFormatConverter(converter.Out()), format.name);
  Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                              nullptr, 0.0, WICBitmapPaletteTypeCustom),
        format.name);
  gfx::Bitmap32 picture(static_cast<int>(width), static_cast<int>(height));
  if (picture.Empty()) return picture;
  Check(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                              reinterpret_cast<BYTE*>(picture.Data())),
        format.name);
  return picture;
}

// GDI leaves the alpha byte of what it draws at zero; a metafile is opaque.
gfx::Bitmap32 OpaqueCopy(const DibSection& dib) {
  gfx::Bitmap32 picture = dib.ToBitmap32();
  for (int y = 0; y < picture.Height(); ++y) {
    gfx::Color32* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) row[x] |= 0xFF000000u;
  }
  return picture;
}

// A DIB of the given size filled with white, ready for a metafile to play on.
void FillWhite(DibSection& dib) {
  if (dib.Bits())
    std::memset(dib.Bits(), 0xFF,
                static_cast<std::size_t>(dib.Width()) * static_cast<std::size_t>(dib.Height()) * 4);
}

int ToPixels(double pixels, const wchar_t* formatName) {
  double rounded = std::floor(std::fabs(pixels) + 0.5);
  if (rounded < 1) Fail(formatName, L"it has no size");
  if (rounded > INT_MAX) CheckSize(INT64_MAX, 1, formatName);
  return static_cast<int>(rounded);
}

// The size comes from the picture frame (in 0.01 mm) and the resolution of the
// device the metafile was recorded for, as its header gives them. That keeps
// a picture the size it was drawn at, whatever screen decodes it.
gfx::Bitmap32 DecodeEmf(const std::vector<std::uint8_t>& bytes) {
  const wchar_t* name = L"enhanced metafile";
  if (bytes.size() < sizeof(ENHMETAHEADER) || bytes.size() > MAXDWORD)
    Fail(name, L"the data is not valid");
  HENHMETAFILE emf = ::SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  if (!emf) Fail(name, L"the data is not valid");
  struct Release {
    HENHMETAFILE h;
    ~Release() { ::DeleteEnhMetaFile(h); }
  } release{emf};

  ENHMETAHEADER header{};
  if (::GetEnhMetaFileHeader(emf, sizeof header, &header) == 0)
    Fail(name, L"the data is not valid");
  if (header.szlDevice.cx <= 0 || header.szlDevice.cy <= 0 || header.szlMillimeters.cx <= 0 ||
      header.szlMillimeters.cy <= 0)
    Fail(name, L"it names no reference device");
  double width = (static_cast<double>(header.rclFrame.right) - header.rclFrame.left) *
                 header.szlDevice.cx / (header.szlMillimeters.cx * 100.0);
  double height = (static_cast<double>(header.rclFrame.bottom) - header.rclFrame.top) *
                  header.szlDevice.cy / (header.szlMillimeters.cy * 100.0);
  int w = ToPixels(width, name);
  int h = ToPixels(height, name);
  CheckSize(w, h, name);

  DibSection dib(w, h);
  FillWhite(dib);
  RECT bounds{0, 0, w, h};
  ::PlayEnhMetaFile(dib.Dc(), emf, &bounds);
  return OpaqueCopy(dib);
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t S16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// A Windows metafile carries no size of its own; only the placeable header in
// front of it says how large the picture is, so a file without one is refused.
gfx::Bitmap32 DecodeWmf(const std::vector<std::uint8_t>& bytes) {
  const wchar_t* name = L"metafile";
  constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
  constexpr std::size_t kPlaceableHeaderBytes = 22;
  if (bytes.size() < kPlaceableHeaderBytes || U32(bytes.data()) != kPlaceableKey)
    Fail(name, L"it has no placeable header giving its size");
  if (bytes.size() > MAXDWORD) Fail(name, L"the data is not valid");
  const std::uint8_t* header = bytes.data();
  int left = S16(header + 6), top = S16(header + 8);
  int right = S16(header + 10), bottom = S16(header + 12);
  int unitsPerInch = U16(header + 14);
  if (unitsPerInch == 0) Fail(name, L"its header gives no units per inch");
  int w = ToPixels(double(right - left) * kMetafilePixelsPerInch / unitsPerInch, name);
  int h = ToPixels(double(bottom - top) * kMetafilePixelsPerInch / unitsPerInch, name);

  HMETAFILE wmf = ::SetMetaFileBitsEx(static_cast<UINT>(bytes.size() - kPlaceableHeaderBytes),
                                      bytes.data() + kPlaceableHeaderBytes);
  if (!wmf) Fail(name, L"the data is not valid");
  struct Release {
    HMETAFILE h;
    ~Release() { ::DeleteMetaFile(h); }
  } release{wmf};

  DibSection dib(w, h);
  FillWhite(dib);
  ::SetMapMode(dib.Dc(), MM_ANISOTROPIC);
  ::SetWindowOrgEx(dib.Dc(), left, top, nullptr);
  ::SetWindowExtEx(dib.Dc(), right - left, bottom - top, nullptr);
  ::SetViewportOrgEx(dib.Dc(), 0, 0, nullptr);
  ::SetViewportExtEx(dib.Dc(), w, h, nullptr);
  ::PlayMetaFile(dib.Dc(), wmf);
  return OpaqueCopy(dib);
}

}  // namespace

gfx::Bitmap32 DecodePicture(gfx::PictureFormat format, const std::vector<std::uint8_t>& bytes) {
  using gfx::PictureFormat;
  switch (format) {
    case PictureFormat::Jpeg:
      return DecodeRaster({&GUID_ContainerFormatJpeg, L"JPEG", false}, bytes);
    case PictureFormat::Gif:
      return DecodeRaster({&GUID_ContainerFormatGif, L"GIF", false}, bytes);
    case PictureFormat::Png:
      return DecodeRaster({&GUID_ContainerFormatPng, L"PNG", false}, bytes);
    case PictureFormat::Tiff:
      return DecodeRaster({&GUID_ContainerFormatTiff, L"TIFF", false}, bytes);
    case PictureFormat::Icon:
      return DecodeRaster({&GUID_ContainerFormatIco, L"icon", true}, bytes);
    case PictureFormat::Emf:
      return DecodeEmf(bytes);
    case PictureFormat::Wmf:
      return DecodeWmf(bytes);
    case PictureFormat::Bmp:
      break;
  }
  throw Error(L"Bitmaps are read by the portable reader, not the system's decoders");
}

}  // namespace veltrane::win32
