#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/headless/picture_decode.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC  // other test files may carry their own copy
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace veltrane::headless {
namespace {

using Bytes = std::vector<std::uint8_t>;
using gfx::Argb;
using gfx::PictureFormat;

// 2 x 2: red, red / red, blue, as RGBA rows.
const std::uint8_t kRgba[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255};

void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data),
              static_cast<std::uint8_t*>(data) + size);
}

Bytes Png() {
  Bytes out;
  stbi_write_png_to_func(Append, &out, 2, 2, 4, kRgba, 8);
  return out;
}

Bytes Jpeg() {
  Bytes out;
  stbi_write_jpg_to_func(Append, &out, 2, 2, 4, kRgba, 100);
  return out;
}

// The same picture as a GIF with a four-colour palette.
const Bytes kGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0xf1, 0x00, 0x00,
                    0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21,
                    0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02,
                    0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x53, 0x00, 0x3b};

void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, static_cast<std::uint16_t>(v));
  Put16(b, static_cast<std::uint16_t>(v >> 16));
}

// An icon file whose images are given as (width, depth, payload).
Bytes Icon(const std::vector<std::tuple<int, int, Bytes>>& images) {
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const auto& [width, depth, payload] : images) {
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(depth));
    Put32(out, static_cast<std::uint32_t>(payload.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(payload.size());
  }
  for (const auto& image : images)
    out.insert(out.end(), std::get<2>(image).begin(), std::get<2>(image).end());
  return out;
}

// A 2 x 2 icon DIB, bottom-up, with its AND mask; `pixels` are BGRA for 32
// bits or BGR for 24 bits, bottom row first, rows padded to 4 bytes.
Bytes IconDib(int depth, const Bytes& pixels, std::uint8_t maskBottom, std::uint8_t maskTop) {
  Bytes out;
  Put32(out, 40);
  Put32(out, 2);
  Put32(out, 4);  // twice the height
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(depth));
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  out.insert(out.end(), pixels.begin(), pixels.end());
  for (std::uint8_t m : {maskBottom, maskTop}) {
    out.push_back(m);
    out.insert(out.end(), 3, 0);
  }
  return out;
}

TEST(HeadlessPictureTest, PngJpegAndGifDecodeToArgb) {
  struct Case {
    PictureFormat format;
    Bytes bytes;
    int tolerance;  // JPEG is lossy
  } cases[] = {{PictureFormat::Png, Png(), 0},
               {PictureFormat::Jpeg, Jpeg(), 60},
               {PictureFormat::Gif, kGif, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    const gfx::Bitmap32 b = DecodePictureBytes(c.format, c.bytes);
    ASSERT_EQ(b.Width(), 2);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(gfx::AlphaOf(b.At(0, 0)), 255);
    EXPECT_NEAR(gfx::RedOf(b.At(0, 0)), 255, c.tolerance);
    EXPECT_NEAR(gfx::BlueOf(b.At(0, 0)), 0, c.tolerance);
    EXPECT_NEAR(gfx::RedOf(b.At(1, 1)), 0, c.tolerance);
    EXPECT_NEAR(gfx::BlueOf(b.At(1, 1)), 255, c.tolerance);
  }
}

TEST(HeadlessPictureTest, UnreadableDataThrowsAMessageNamingTheFormat) {
  Bytes truncated = Png();
  truncated.resize(40);
  // SOI and a frame header claiming 30000 x 30000 pixels, and nothing else.
  const Bytes hugeJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x75, 0x30, 0x75, 0x30,
                          0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00};
  struct Case {
    PictureFormat format;
    Bytes bytes;
    std::wstring message;
  } cases[] = {
      {PictureFormat::Png, truncated, L"PNG picture is not valid"},
      {PictureFormat::Jpeg, Png(), L"JPEG picture is not valid (wrong signature)"},
      {PictureFormat::Gif, {}, L"GIF picture is not valid (wrong signature)"},
      {PictureFormat::Icon, {0, 0, 1, 0, 0, 0}, L"Icon picture is not valid (bad directory)"},
      {PictureFormat::Icon, Icon({{2, 32, Bytes(10, 0)}}),
       L"Icon picture is not valid (bad image data)"},
      {PictureFormat::Jpeg, hugeJpeg, L"The picture is too large to handle (30000 x 30000 pixels)"},
      {PictureFormat::Tiff, {0x49, 0x49, 0x2A, 0}, L"TIFF pictures cannot be read here"},
      {PictureFormat::Emf, {}, L"EMF pictures cannot be read here"},
      {PictureFormat::Wmf, {}, L"WMF pictures cannot be read here"},
  };
  for (const Case& c : cases) {
    try {
      DecodePictureBytes(c.format, c.bytes);
      ADD_FAILURE() << "no error for " << testing::PrintToString(c.message);
    } catch (const Error& e) {
      EXPECT_EQ(e.Message().substr(0, c.message.size()), c.message);
    }
  }
}

TEST(HeadlessPictureTest, AnIconShowsItsLargestImage) {
  Bytes big = Png();
  const Bytes icon = Icon({{1, 32, IconDib(32, Bytes(16, 0), 0, 0)}, {2, 32, big}});
  EXPECT_EQ(DecodePictureBytes(PictureFormat::Icon, icon).At(1, 1), Argb(255, 0, 0, 255));
}

TEST(HeadlessPictureTest, IconBitmapsTakeTransparencyFromAlphaOrElseFromTheMask) {
  // Bottom row: green, white; top row: black, red (BGRA).
  const Bytes bgra = {0, 255, 0, 128, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255};
  const gfx::Bitmap32 withAlpha =
      DecodePictureBytes(PictureFormat::Icon, Icon({{2, 32, IconDib(32, bgra, 0xC0, 0xC0)}}));
  EXPECT_EQ(withAlpha.At(0, 1), Argb(128, 0, 255, 0));
  EXPECT_EQ(withAlpha.At(1, 0), Argb(255, 255, 0, 0));
  EXPECT_EQ(withAlpha.At(0, 0), Argb(0, 0, 0, 0));

  // 24 bits, rows padded to 8 bytes; the mask hides the top-left pixel.
  const Bytes bgr = {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0};
  const gfx::Bitmap32 masked =
      DecodePictureBytes(PictureFormat::Icon, Icon({{2, 24, IconDib(24, bgr, 0x00, 0x80)}}));
  EXPECT_EQ(gfx::AlphaOf(masked.At(0, 0)), 0);
  EXPECT_EQ(masked.At(1, 0), Argb(255, 255, 0, 0));
  EXPECT_EQ(masked.At(0, 1), Argb(255, 0, 255, 0));
}

}  // namespace
}  // namespace veltrane::headless
