#include "platform/win32/decode_win32.h"

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/error.h"
#include "platform/rounding.h"
#include "platform/scope_exit.h"
#include "platform/win32/dib.h"

namespace veltrane::win32 {
namespace {

using Microsoft::WRL::ComPtr;

std::wstring Hex(std::uint32_t value) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%08X", static_cast<unsigned>(value));
  return text;
}

// The imaging component itself is missing or broken: no fault of the file,
// so the user reads the system's reason.
void CheckSystem(HRESULT hr) {
  if (SUCCEEDED(hr)) return;
  std::wstring text = TrimSystemText(SystemMessageText(static_cast<std::uint32_t>(hr)));
  if (text.empty()) text = L"The imaging component reported an error";
  throw Error(text + L" (" + Hex(static_cast<std::uint32_t>(hr)) + L")");
}

// The factory a decode uses: the thread's kept one, or `own` for this decode.
IWICImagingFactory* DecodingFactory(ComPtr<IWICImagingFactory>& own);

// A decoder's failure on the file's data, in the words every backend uses.
void Check(HRESULT hr, gfx::PictureFormat format) {
  if (SUCCEEDED(hr)) return;
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  gfx::ThrowNotValid(format);
}

// A band's worth of our pixels. While it copies a band, the converter keeps
// the decoder's pixels of it in a buffer of its own, on top of the picture
// and the decoder's frame at the load's peak: so a band is small, yet still
// ten rows of a 6000-pixel-wide picture, enough to spread a decoder's
// per-call work.
constexpr UINT kBandBytes = 256u << 10;

struct RasterFormat {
  const GUID* container;
  gfx::PictureFormat format;
  bool largestFrame;  // icons hold one picture per size; show the biggest
};

gfx::Bitmap32 DecodeRaster(const RasterFormat& raster, const std::vector<std::uint8_t>& bytes) {
  const gfx::PictureFormat format = raster.format;
  if (bytes.empty() || bytes.size() > MAXDWORD) gfx::ThrowNotValid(format);

  ComPtr<IWICImagingFactory> own;
  IWICImagingFactory* const factory = DecodingFactory(own);
  ComPtr<IWICStream> stream;
  CheckSystem(factory->CreateStream(&stream));
  CheckSystem(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                           static_cast<DWORD>(bytes.size())));
  ComPtr<IWICBitmapDecoder> decoder;
  CheckSystem(factory->CreateDecoder(*raster.container, nullptr, &decoder));
  Check(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), format);

  UINT frameCount = 0;
  Check(decoder->GetFrameCount(&frameCount), format);
  if (frameCount == 0) gfx::ThrowNotValid(format);

  UINT chosen = 0;
  if (raster.largestFrame) {
    std::uint64_t largestArea = 0;
    for (UINT i = 0; i < frameCount; ++i) {
      ComPtr<IWICBitmapFrameDecode> frame;
      Check(decoder->GetFrame(i, &frame), format);
      UINT w = 0, h = 0;
      Check(frame->GetSize(&w, &h), format);
      if (std::uint64_t{w} * h > largestArea) {
        largestArea = std::uint64_t{w} * h;
        chosen = i;
      }
    }
  }

  ComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(chosen, &frame), format);
  UINT width = 0, height = 0;
  Check(frame->GetSize(&width, &height), format);
  gfx::CheckPixelCount(width, height);

  // 32bppBGRA in memory is exactly our little-endian ARGB Color32, so the
  // converter writes straight into the picture's own pixels.
  ComPtr<IWICFormatConverter> converter;
  CheckSystem(factory->CreateFormatConverter(&converter));
  Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                              nullptr, 0.0, WICBitmapPaletteTypeCustom),
        format);
  gfx::Bitmap32 picture(static_cast<int>(width), static_cast<int>(height));
  if (picture.Empty()) return picture;
  // In bands of rows: asked for the whole picture at once, a converter holds
  // a full-size copy of the decoder's pixels of its own while it works.
  const UINT stride = width * 4;
  const UINT bandRows = std::max<UINT>(1, kBandBytes / stride);
  for (UINT top = 0; top < height; top += bandRows) {
    const UINT rows = std::min(bandRows, height - top);
    const WICRect band{0, static_cast<INT>(top), static_cast<INT>(width), static_cast<INT>(rows)};
    const HRESULT copied = converter->CopyPixels(
        &band, stride, stride * rows, reinterpret_cast<BYTE*>(picture.Row(static_cast<int>(top))));
    if (copied == E_OUTOFMEMORY) gfx::ThrowTooLarge(width, height);
    Check(copied, format);
  }
  return picture;
}

// GDI leaves the alpha byte of what it draws at zero; a metafile is opaque.
// The page's own pixels become the picture, so a large metafile costs one
// copy of its picture, not two.
gfx::Bitmap32 OpaquePicture(DibSection& page) {
  gfx::Bitmap32 picture = page.TakeAsBitmap32();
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

int ToPixels(double pixels, gfx::PictureFormat format) {
  double rounded = RoundHalfUp(std::fabs(pixels));
  if (rounded < 1) gfx::ThrowNotValid(format);  // a picture of no size
  if (rounded > INT_MAX) gfx::ThrowTooLarge(static_cast<std::int64_t>(std::min(rounded, 9e18)), 1);
  return static_cast<int>(rounded);
}

// A white page of w x h pixels for a metafile to play on. GDI may refuse a
// bitmap that our own limit allows; that too is a picture too large.
std::unique_ptr<DibSection> WhitePage(int w, int h) {
  gfx::CheckPixelCount(w, h);
  std::unique_ptr<DibSection> dib;
  try {
    dib = std::make_unique<DibSection>(w, h);
  } catch (const Error&) {
    gfx::ThrowTooLarge(w, h);
  }
  FillWhite(*dib);
  return dib;
}

// The size comes from the picture frame (in 0.01 mm) and the resolution of the
// device the metafile was recorded for, as its header gives them. That keeps
// a picture the size it was drawn at, whatever screen decodes it.
gfx::Bitmap32 DecodeEmf(const std::vector<std::uint8_t>& bytes) {
  const gfx::PictureFormat name = gfx::PictureFormat::Emf;
  if (bytes.size() < sizeof(ENHMETAHEADER) || bytes.size() > MAXDWORD) gfx::ThrowNotValid(name);
  HENHMETAFILE emf = ::SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  if (!emf) gfx::ThrowNotValid(name);
  const ScopeExit release([emf] { ::DeleteEnhMetaFile(emf); });

  ENHMETAHEADER header{};
  if (::GetEnhMetaFileHeader(emf, sizeof header, &header) == 0) gfx::ThrowNotValid(name);
  if (header.szlDevice.cx <= 0 || header.szlDevice.cy <= 0 || header.szlMillimeters.cx <= 0 ||
      header.szlMillimeters.cy <= 0)
    gfx::ThrowNotValid(name);  // no reference device to size it by
  double width = (static_cast<double>(header.rclFrame.right) - header.rclFrame.left) *
                 header.szlDevice.cx / (header.szlMillimeters.cx * 100.0);
  double height = (static_cast<double>(header.rclFrame.bottom) - header.rclFrame.top) *
                  header.szlDevice.cy / (header.szlMillimeters.cy * 100.0);
  int w = ToPixels(width, name);
  int h = ToPixels(height, name);

  const std::unique_ptr<DibSection> dib = WhitePage(w, h);
  RECT bounds{0, 0, w, h};
  ::PlayEnhMetaFile(dib->Dc(), emf, &bounds);
  return OpaquePicture(*dib);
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
  const gfx::PictureFormat name = gfx::PictureFormat::Wmf;
  constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
  constexpr std::size_t kPlaceableHeaderBytes = 22;
  if (bytes.size() < kPlaceableHeaderBytes || U32(bytes.data()) != kPlaceableKey ||
      bytes.size() > MAXDWORD)
    gfx::ThrowNotValid(name);
  const std::uint8_t* header = bytes.data();
  int left = S16(header + 6), top = S16(header + 8);
  int right = S16(header + 10), bottom = S16(header + 12);
  int unitsPerInch = U16(header + 14);
  if (unitsPerInch == 0) gfx::ThrowNotValid(name);
  int w = ToPixels(double(right - left) * kMetafilePixelsPerInch / unitsPerInch, name);
  int h = ToPixels(double(bottom - top) * kMetafilePixelsPerInch / unitsPerInch, name);

  HMETAFILE wmf = ::SetMetaFileBitsEx(static_cast<UINT>(bytes.size() - kPlaceableHeaderBytes),
                                      bytes.data() + kPlaceableHeaderBytes);
  if (!wmf) gfx::ThrowNotValid(name);
  const ScopeExit release([wmf] { ::DeleteMetaFile(wmf); });

  const std::unique_ptr<DibSection> dib = WhitePage(w, h);
  ::SetMapMode(dib->Dc(), MM_ANISOTROPIC);
  ::SetWindowOrgEx(dib->Dc(), left, top, nullptr);
  ::SetWindowExtEx(dib->Dc(), right - left, bottom - top, nullptr);
  ::SetViewportOrgEx(dib->Dc(), 0, 0, nullptr);
  ::SetViewportExtEx(dib->Dc(), w, h, nullptr);
  ::PlayMetaFile(dib->Dc(), wmf);
  return OpaquePicture(*dib);
}

}  // namespace

gfx::Bitmap32 DecodePicture(gfx::PictureFormat format, const std::vector<std::uint8_t>& bytes) {
  using gfx::PictureFormat;
  switch (format) {
    case PictureFormat::Jpeg:
      return DecodeRaster({&GUID_ContainerFormatJpeg, gfx::PictureFormat::Jpeg, false}, bytes);
    case PictureFormat::Gif:
      return DecodeRaster({&GUID_ContainerFormatGif, gfx::PictureFormat::Gif, false}, bytes);
    case PictureFormat::Png:
      return DecodeRaster({&GUID_ContainerFormatPng, gfx::PictureFormat::Png, false}, bytes);
    case PictureFormat::Tiff:
      return DecodeRaster({&GUID_ContainerFormatTiff, gfx::PictureFormat::Tiff, false}, bytes);
    case PictureFormat::Icon:
      return DecodeRaster({&GUID_ContainerFormatIco, gfx::PictureFormat::Icon, true}, bytes);
    case PictureFormat::Emf:
      return DecodeEmf(bytes);
    case PictureFormat::Wmf:
      return DecodeWmf(bytes);
    case PictureFormat::Bmp:
      break;
  }
  throw Error(L"Bitmaps are read by the portable reader, not the system's decoders");
}

struct KeptImagingFactory::Slot {
  ComPtr<IWICImagingFactory> factory;
};

namespace {
thread_local KeptImagingFactory::Slot* keptFactory = nullptr;
}  // namespace

KeptImagingFactory::KeptImagingFactory() : slot_(new Slot) { keptFactory = slot_; }

KeptImagingFactory::~KeptImagingFactory() {
  keptFactory = nullptr;
  delete slot_;
}

namespace {
IWICImagingFactory* DecodingFactory(ComPtr<IWICImagingFactory>& own) {
  ComPtr<IWICImagingFactory>& factory = keptFactory ? keptFactory->factory : own;
  if (!factory)
    CheckSystem(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, &factory));
  return factory.Get();
}
}  // namespace

}  // namespace veltrane::win32
