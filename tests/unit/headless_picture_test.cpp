/*
 * Feeds small pictures to DecodePictureBytes and checks the ARGB pixels that come out, or the
 * message of the Error it throws. The input comes from three sources: pictures encoded in memory
 * with stb_image_write, seed files read from the fuzz corpus, and icon files put together byte by
 * byte. Some of these are then cut short or have their header patched to provoke a refusal. Pixels
 * are probed at a few positions chosen so that swapped channels or flipped rows show up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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

constexpr gfx::Color32 kRed = Argb(255, 255, 0, 0), kGreen = Argb(255, 0, 255, 0),
                       kBlue = Argb(255, 0, 0, 255);

// 2 x 2: red, red / red, blue, as RGBA rows.
const std::uint8_t kRgba[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255};

// The encoder may deliver its output in several pieces, so each one is added at the end. `context`
// is the `&out` handed to the stb call and must really point to a Bytes.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data),
              static_cast<std::uint8_t*>(data) + size);
}

Bytes Png() {
  Bytes out;
  // The last argument is the row stride: 2 pixels of 4 bytes make 8.
  stbi_write_png_to_func(Append, &out, 2, 2, 4, kRgba, 8);
  return out;
}

Bytes Jpeg() {
  Bytes out;
  // Quality 100 keeps the loss small. JPEG stores no alpha, so the 255 expected after decoding has
  // to come from the decoder.
  stbi_write_jpg_to_func(Append, &out, 2, 2, 4, kRgba, 100);
  return out;
}

// A 16 x 16 picture of noise whose frame header claims 32 x 32: its scan
// ends, at the end marker, after the first quarter of its blocks, and it is
// long enough for the blocks it claims.
Bytes JpegWhoseScanEndsEarly() {
  // Noise hardly compresses, which is what makes the scan long; a flat picture of this size would
  // shrink to very few bytes.
  std::vector<std::uint8_t> noise(16 * 16 * 4);
  std::uint32_t seed = 1;
  // The fixed seed gives the same bytes on every run. The shift takes bits 16 to 23, since the low
  // bits of such a generator repeat after short periods.
  for (std::uint8_t& v : noise)
    v = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  Bytes out;
  stbi_write_jpg_to_func(Append, &out, 16, 16, 4, noise.data(), 100);
  // FF C0 starts the baseline frame header: marker (2 bytes), length (2), precision (1), height
  // (2), width (2), high bytes first. The bound keeps `at + 8` inside the data.
  for (std::size_t at = 0; at + 9 < out.size(); ++at)
    if (out[at] == 0xFF && out[at + 1] == 0xC0) {
      // Only the low bytes of height and width change; their high bytes are already 0 because 16
      // fits in one byte. The claim grows from 2 x 2 to 4 x 4 blocks of 8 pixels.
      out[at + 6] = 32;
      out[at + 8] = 32;
      break;
    }
  return out;
}

// The same picture as a GIF with a four-colour palette.
const Bytes kGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0xf1, 0x00, 0x00,
                    0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21,
                    0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02,
                    0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x53, 0x00, 0x3b};

// Icon and DIB fields are little-endian, so the low byte goes first: 0x1234 becomes 34 12.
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
  // Payloads start after the 6-byte header and one 16-byte entry per image, so with two images the
  // first lies at 6 + 32 = 38.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const auto& [width, depth, payload] : images) {
    // Written twice, as width and as height: the directory describes each image as square,
    // whatever the payload itself says.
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
  // Payloads must follow in the order of the entries, because the offsets above were added up in
  // that order.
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
  // An icon DIB counts the colour rows and the mask rows together, so 2 rows of each give 4.
  Put32(out, 4);  // twice the height
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(depth));
  // Six zero fields of 4 bytes bring the 16 bytes written so far to the 40 announced as the header
  // size.
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  out.insert(out.end(), pixels.begin(), pixels.end());
  // The mask has one bit per pixel, leftmost pixel in the highest bit, and its rows are padded to
  // 4 bytes. 0x80 hides the left pixel of a row, 0xC0 both.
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

// The seed files of the picture fuzz target (fuzz/make_picture_seeds.sh):
// 4 x 3, red with blue at (1, 1) and green at (3, 2), in layouts the
// decoders must each convert.
Bytes Seed(const char* name) {
  // VELTRANE_FUZZ_CORPUS must be defined by the build as a string literal. If a file can't be
  // opened, the result is empty, and the decoder's answer to empty data is what the test then
  // sees.
  std::ifstream in(std::string(VELTRANE_FUZZ_CORPUS) + "/picture/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HeadlessPictureTest, EachLayoutOfEachFormatComesOutAsArgb) {
  struct Case {
    const char* file;
    PictureFormat format;
    gfx::Color32 at00, at11, at32;
    int tolerance;
  } cases[] = {
      {"rgba.png", PictureFormat::Png, kRed, kBlue, kGreen, 0},
      {"palette-interlaced.png", PictureFormat::Png, kRed, kBlue, kGreen, 0},
      {"grey16.png", PictureFormat::Png, Argb(255, 54, 54, 54), Argb(255, 18, 18, 18),
       Argb(255, 182, 182, 182), 1},
      {"baseline.jpg", PictureFormat::Jpeg, kRed, kBlue, kGreen, 40},
      {"progressive.jpg", PictureFormat::Jpeg, kRed, kBlue, kGreen, 40},
      {"cmyk.jpg", PictureFormat::Jpeg, kRed, kBlue, kGreen, 40},
      {"plain.gif", PictureFormat::Gif, kRed, kBlue, kGreen, 0},
      {"transparent.gif", PictureFormat::Gif, Argb(0, 255, 0, 0), kBlue, kGreen, 0},
      {"plain.tif", PictureFormat::Tiff, kRed, kBlue, kGreen, 0},
      {"lzw.tif", PictureFormat::Tiff, kRed, kBlue, kGreen, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const gfx::Bitmap32 b = DecodePictureBytes(c.format, Seed(c.file));
    ASSERT_EQ(b.Width(), 4);
    ASSERT_EQ(b.Height(), 3);
    // The green corner is what reveals a vertical flip: with three rows, row 1 stays in place and
    // (0, 0) would still be red.
    const std::pair<gfx::Color32, gfx::Color32> probes[] = {
        {b.At(0, 0), c.at00}, {b.At(1, 1), c.at11}, {b.At(3, 2), c.at32}};
    for (const auto& [got, want] : probes) {
      EXPECT_EQ(gfx::AlphaOf(got), gfx::AlphaOf(want));
      if (gfx::AlphaOf(want) == 0) continue;  // a transparent pixel's colour is of no account
      EXPECT_NEAR(gfx::RedOf(got), gfx::RedOf(want), c.tolerance);
      EXPECT_NEAR(gfx::GreenOf(got), gfx::GreenOf(want), c.tolerance);
      EXPECT_NEAR(gfx::BlueOf(got), gfx::BlueOf(want), c.tolerance);
    }
  }
}

TEST(HeadlessPictureTest, UnreadableDataIsRefusedInTheFormatsWords) {
  Bytes truncated = Png();
  // The PNG signature (8 bytes) and header chunk (25) end at byte 33, so the cut keeps the size
  // information but loses the pixel data.
  truncated.resize(40);
  // A whole JPEG whose frame header claims 30000 x 30000: the decoder itself
  // refuses it by size, before the pixels are allocated.
  Bytes hugeJpeg = Seed("baseline.jpg");
  for (std::size_t at = 0; at + 9 < hugeJpeg.size(); ++at)
    if (hugeJpeg[at] == 0xFF && hugeJpeg[at + 1] == 0xC0) {
      // 30000 is 0x7530, written high byte first into height (`at + 5`) and width (`at + 7`).
      for (std::size_t i : {at + 5, at + 7}) hugeJpeg[i] = 0x75, hugeJpeg[i + 1] = 0x30;
      break;
    }
  // `format` is what the caller claims, and the message must follow it: PNG bytes passed as Jpeg
  // fail as a JPEG, and a broken PNG inside an icon fails as an icon. For EMF and WMF the format
  // alone decides.
  struct Case {
    PictureFormat format;
    Bytes bytes;
    std::wstring message;
  } cases[] = {
      {PictureFormat::Png, truncated, L"The file is not a valid PNG picture."},
      {PictureFormat::Jpeg, Png(), L"The file is not a valid JPEG picture."},
      {PictureFormat::Jpeg, Seed("huffman-9-bytes.jpg"), L"The file is not a valid JPEG picture."},
      {PictureFormat::Jpeg, Seed("truncated.jpg"), L"The file is not a valid JPEG picture."},
      {PictureFormat::Jpeg, JpegWhoseScanEndsEarly(), L"The file is not a valid JPEG picture."},
      {PictureFormat::Jpeg, hugeJpeg,
       L"The picture is too large to handle (30000 x 30000 pixels)."},
      {PictureFormat::Gif, {}, L"The file is not a valid GIF picture."},
      {PictureFormat::Tiff, {0x49, 0x49, 0x2A, 0}, L"The file is not a valid TIFF picture."},
      {PictureFormat::Icon, {0, 0, 1, 0, 0, 0}, L"The file is not a valid icon."},
      {PictureFormat::Icon, Icon({{2, 32, Bytes(10, 0)}}), L"The file is not a valid icon."},
      {PictureFormat::Icon, Icon({{2, 32, truncated}}), L"The file is not a valid icon."},
      {PictureFormat::Emf, {}, L"EMF pictures cannot be read here"},
      {PictureFormat::Wmf, {}, L"WMF pictures cannot be read here"},
  };
  for (const Case& c : cases) {
    // Only Error is caught here. A normal return is recorded as a failure, and the loop goes on to
    // the remaining cases.
    try {
      DecodePictureBytes(c.format, c.bytes);
      ADD_FAILURE() << "no error for " << testing::PrintToString(c.message);
    } catch (const Error& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(HeadlessPictureTest, AnIconShowsItsLargestImage) {
  Bytes big = Png();
  // The small image comes first, so a decoder that simply took the first entry would not find the
  // blue pixel. The large one also shows that an icon may carry a whole PNG as its payload.
  const Bytes icon = Icon({{1, 32, IconDib(32, Bytes(16, 0), 0, 0)}, {2, 32, big}});
  EXPECT_EQ(DecodePictureBytes(PictureFormat::Icon, icon).At(1, 1), Argb(255, 0, 0, 255));
}

TEST(HeadlessPictureTest, IconBitmapsTakeTransparencyFromAlphaOrElseFromTheMask) {
  // Bottom row: green, white; top row: black, red (BGRA).
  const Bytes bgra = {0, 255, 0, 128, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255};
  // The mask hides all four pixels, yet it must be ignored because some alpha bytes are not zero.
  // Rows run bottom-up, so the first four bytes, 0 255 0 128, are pixel (0, 1): green at alpha
  // 128, its colour not scaled by the alpha.
  const gfx::Bitmap32 withAlpha =
      DecodePictureBytes(PictureFormat::Icon, Icon({{2, 32, IconDib(32, bgra, 0xC0, 0xC0)}}));
  EXPECT_EQ(withAlpha.At(0, 1), Argb(128, 0, 255, 0));
  EXPECT_EQ(withAlpha.At(1, 0), Argb(255, 255, 0, 0));
  EXPECT_EQ(withAlpha.At(0, 0), Argb(0, 0, 0, 0));

  // 24 bits, rows padded to 8 bytes; the mask hides the top-left pixel.
  const Bytes bgr = {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0};
  // With no alpha in 24 bits, the mask decides and unhidden pixels get 255. The top row starts at
  // byte 8; reading it from byte 6, without the padding, would turn the red at (1, 0) black.
  const gfx::Bitmap32 masked =
      DecodePictureBytes(PictureFormat::Icon, Icon({{2, 24, IconDib(24, bgr, 0x00, 0x80)}}));
  EXPECT_EQ(gfx::AlphaOf(masked.At(0, 0)), 0);
  EXPECT_EQ(masked.At(1, 0), Argb(255, 255, 0, 0));
  EXPECT_EQ(masked.At(0, 1), Argb(255, 0, 255, 0));
}

}  // namespace
}  // namespace veltrane::headless
