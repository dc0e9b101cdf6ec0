#include "platform/headless/picture_decode.h"

#include <algorithm>

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/error.h"

#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace veltrane::headless {

namespace {

using gfx::Bitmap32;
using gfx::PictureFormat;
using Bytes = std::vector<std::uint8_t>;

const wchar_t* NameOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bmp:
      return L"Bitmap";
    case PictureFormat::Jpeg:
      return L"JPEG";
    case PictureFormat::Gif:
      return L"GIF";
    case PictureFormat::Png:
      return L"PNG";
    case PictureFormat::Tiff:
      return L"TIFF";
    case PictureFormat::Icon:
      return L"Icon";
    case PictureFormat::Emf:
      return L"EMF";
    case PictureFormat::Wmf:
      return L"WMF";
  }
  return L"Unknown";
}

[[noreturn]] void Refuse(PictureFormat format, const std::string& reason) {
  throw Error(std::wstring(NameOf(format)) + L" picture is not valid (" +
              std::wstring(reason.begin(), reason.end()) + L")");
}

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

// Each decoder accepts only its own kind of data, as the system's do: a PNG
// named .jpg is not a JPEG picture.
bool HasSignature(PictureFormat format, const std::uint8_t* data, std::size_t size) {
  switch (format) {
    case PictureFormat::Png:
      return StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8);
    case PictureFormat::Jpeg:
      return StartsWith(data, size, "\xFF\xD8", 2);
    case PictureFormat::Gif:
      return StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6);
    default:
      return false;
  }
}

Bitmap32 DecodeWithStb(PictureFormat format, const std::uint8_t* data, std::size_t size) {
  if (!HasSignature(format, data, size)) Refuse(format, "wrong signature");
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) Refuse(format, "too large");
  const int len = static_cast<int>(size);
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) Refuse(format, stbi_failure_reason());
  if (w <= 0 || h <= 0 || std::int64_t{w} * h > Bitmap32::kMaxPixels)
    throw Error(L"The picture is too large to handle (" + std::to_wstring(w) + L" x " +
                std::to_wstring(h) + L" pixels)");
  std::unique_ptr<stbi_uc, void (*)(void*)> rgba(stbi_load_from_memory(data, len, &w, &h, &comp, 4),
                                                 stbi_image_free);
  if (!rgba) Refuse(format, stbi_failure_reason());
  Bitmap32 out(w, h);
  const stbi_uc* p = rgba.get();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 4) out.Set(x, y, gfx::Argb(p[3], p[0], p[1], p[2]));
  return out;
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t Le16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// An icon image stored as a DIB: its header gives twice the height because
// the colour bitmap is followed by a 1-bit transparency mask.
Bitmap32 DecodeIconDib(const Bytes& dib) {
  auto refuse = [] { Refuse(PictureFormat::Icon, "bad image data"); };
  if (dib.size() < 40) refuse();
  const std::uint32_t headerSize = Le32(dib, 0);
  const auto width = static_cast<std::int32_t>(Le32(dib, 4));
  const auto doubledHeight = static_cast<std::int32_t>(Le32(dib, 8));
  const std::uint16_t bpp = Le16(dib, 14);
  const std::uint32_t compression = Le32(dib, 16);
  const std::uint32_t colorsUsed = Le32(dib, 32);
  if (headerSize < 40 || headerSize > dib.size() || width <= 0 || doubledHeight <= 1 ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
    refuse();
  const std::int32_t height = doubledHeight / 2;
  if (std::int64_t{width} * height > Bitmap32::kMaxPixels) refuse();
  std::uint64_t palette = bpp <= 8 ? (colorsUsed ? colorsUsed : (1u << bpp)) * 4ull : 0;
  if (compression == 3 && headerSize == 40) palette = 12;  // BI_BITFIELDS masks
  const std::uint64_t pixelsAt = headerSize + palette;
  const std::uint64_t xorStride =
      ((std::uint64_t{static_cast<std::uint32_t>(width)} * bpp + 31) / 32) * 4;
  const std::uint64_t andStride =
      ((std::uint64_t{static_cast<std::uint32_t>(width)} + 31) / 32) * 4;
  const std::uint64_t xorSize = xorStride * height;
  if (pixelsAt + xorSize > dib.size()) refuse();

  // Re-frame the colour part as a bitmap file for the portable reader.
  // Sized once and filled in place (growing a 14-byte vector trips a false
  // bounds warning in GCC 12's optimiser).
  const auto dibBytes = static_cast<std::size_t>(pixelsAt + xorSize);
  Bytes bmp(14 + dibBytes, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  std::copy_n(dib.begin(), dibBytes, bmp.begin() + 14);
  Put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  Put32(bmp, 10, static_cast<std::uint32_t>(14 + pixelsAt));
  Put32(bmp, 14 + 8, static_cast<std::uint32_t>(height));
  if (compression == 0) Put32(bmp, 14 + 20, 0);  // image size: the doubled one no longer fits
  Bitmap32 out = gfx::ReadBmp(bmp);
  if (out.Width() != width || out.Height() != height) refuse();

  // Rows of both parts are stored bottom-up.
  bool anyAlpha = false;
  if (bpp == 32)
    for (std::int32_t y = 0; y < height && !anyAlpha; ++y)
      for (std::int32_t x = 0; x < width && !anyAlpha; ++x)
        anyAlpha = dib[pixelsAt + y * xorStride + x * 4 + 3] != 0;
  const std::uint64_t andAt = pixelsAt + xorSize;
  const bool hasMask = andAt + andStride * height <= dib.size();
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t row = height - 1 - y;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t alpha = 255;
      if (anyAlpha) {
        alpha = dib[pixelsAt + row * xorStride + x * 4 + 3];
      } else if (hasMask) {
        const std::uint8_t bits = dib[andAt + row * andStride + x / 8];
        if (bits & (0x80 >> (x % 8))) alpha = 0;
      }
      out.Set(x, y, (out.At(x, y) & 0x00FFFFFFu) | (gfx::Color32{alpha} << 24));
    }
  }
  return out;
}

Bitmap32 DecodeIcon(const Bytes& bytes) {
  if (bytes.size() < 6 || Le16(bytes, 0) != 0 || (Le16(bytes, 2) != 1 && Le16(bytes, 2) != 2))
    Refuse(PictureFormat::Icon, "not an icon file");
  const std::uint16_t count = Le16(bytes, 4);
  if (count == 0 || 6 + std::size_t{count} * 16 > bytes.size())
    Refuse(PictureFormat::Icon, "bad directory");
  std::size_t best = 0;
  std::int64_t bestArea = -1;
  int bestDepth = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + i * 16;
    const int w = bytes[e] ? bytes[e] : 256;
    const int h = bytes[e + 1] ? bytes[e + 1] : 256;
    const int depth = Le16(bytes, e + 6);
    if (std::int64_t{w} * h > bestArea || (std::int64_t{w} * h == bestArea && depth > bestDepth)) {
      best = e;
      bestArea = std::int64_t{w} * h;
      bestDepth = depth;
    }
  }
  const std::uint64_t size = Le32(bytes, best + 8);
  const std::uint64_t offset = Le32(bytes, best + 12);
  if (size == 0 || offset + size > bytes.size())
    Refuse(PictureFormat::Icon, "image outside the file");
  const std::uint8_t* image = bytes.data() + offset;
  if (HasSignature(PictureFormat::Png, image, size))
    return DecodeWithStb(PictureFormat::Png, image, size);
  return DecodeIconDib(Bytes(image, image + size));
}

}  // namespace

Bitmap32 DecodePictureBytes(PictureFormat format, const Bytes& bytes) {
  switch (format) {
    case PictureFormat::Bmp:
      return gfx::ReadBmp(bytes);
    case PictureFormat::Png:
    case PictureFormat::Jpeg:
    case PictureFormat::Gif:
      return DecodeWithStb(format, bytes.data(), bytes.size());
    case PictureFormat::Icon:
      return DecodeIcon(bytes);
    case PictureFormat::Tiff:
    case PictureFormat::Emf:
    case PictureFormat::Wmf:
      break;
  }
  throw Error(std::wstring(NameOf(format)) + L" pictures cannot be read here");
}

}  // namespace veltrane::headless
