// The same picture files through the decoders of both backends: the
// simulation's libraries natively, the system's imaging component and GDI
// under Wine. A user reads the same sentence for the same file on either,
// and a file both can read gives the same picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "background/picture_file.h"
#include "contract/contract_fixture.h"
#include "platform/error.h"

namespace veltrane::contract {
namespace {

using Bytes = std::vector<std::uint8_t>;
using gfx::Argb;
using gfx::Color32;

template <std::size_t N>
Bytes Literal(const char (&text)[N]) {
  return Bytes(text, text + N - 1);
}

// 4 x 3 pictures written by a common tool: red, with blue at (1, 1) and
// green at (3, 2).
const Bytes kPng = Literal(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00"
    "\x04\x00\x00\x00\x03\x08\x06\x00\x00\x00\xb4\xf4\xae\xc6\x00\x00\x00\x1e\x49"
    "\x44\x41\x54\x08\xd7\x4d\xca\xb1\x0d\x00\x00\x0c\xc2\x30\xd3\xff\x7f\xa6\x2b"
    "\x19\xad\xa4\xd4\x74\x90\xb1\xec\x91\xf2\x9c\x40\x06\x01\xff\xeb\xe9\xbc\x00"
    "\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82");
const Bytes kJpeg = Literal(
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00"
    "\x00\xff\xdb\x00\x43\x00\x03\x02\x02\x03\x02\x02\x03\x03\x03\x03\x04\x03\x03"
    "\x04\x05\x08\x05\x05\x04\x04\x05\x0a\x07\x07\x06\x08\x0c\x0a\x0c\x0c\x0b\x0a"
    "\x0b\x0b\x0d\x0e\x12\x10\x0d\x0e\x11\x0e\x0b\x0b\x10\x16\x10\x11\x13\x14\x15"
    "\x15\x15\x0c\x0f\x17\x18\x16\x14\x18\x12\x14\x15\x14\xff\xdb\x00\x43\x01\x03"
    "\x04\x04\x05\x04\x05\x09\x05\x05\x09\x14\x0d\x0b\x0d\x14\x14\x14\x14\x14\x14"
    "\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14"
    "\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14"
    "\x14\x14\x14\x14\x14\x14\xff\xc0\x00\x11\x08\x00\x03\x00\x04\x03\x01\x11\x00"
    "\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x06\xff\xc4\x00\x21\x10\x00\x01\x02\x04\x07"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x01\x04\x03\x05\x06\x11\x00"
    "\x07\x12\x21\x31\x41\xb1\xff\xc4\x00\x15\x01\x01\x01\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x06\x08\xff\xc4\x00\x21\x11\x01\x01\x00\x01"
    "\x03\x04\x03\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01\x02\x03\x04\x06\x11\x05"
    "\x07\x12\x21\x00\x08\x22\x31\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00"
    "\x3f\x00\x1f\x93\xb4\x04\x86\xa3\xa6\x5d\x39\x99\x32\x57\x51\xc1\xe1\x80\x99"
    "\x47\x88\x96\x1d\x20\x56\xd8\x93\xb2\x5f\x38\x44\xc4\xc1\xb8\x3a\xbe\xb3\x1e"
    "\xaa\x4c\x74\x49\xe1\x27\xa9\x90\xfc\xfe\x47\x80\x3d\xf0\x1c\xbf\xda\x79\xaa"
    "\x5a\x55\x51\xf6\x3b\xbb\x3b\xd3\xb7\x5b\xb3\x4d\xd2\x76\xc6\xbd\xc3\x82\xf4"
    "\xf3\x95\x96\x31\xe4\x5b\xbc\xd9\xca\x7c\xb2\xc5\xd0\x71\x20\x48\x93\x20\x12"
    "\x07\xaf\x9f\xff\xd9");
const Bytes kGif = Literal(
    "\x47\x49\x46\x38\x39\x61\x04\x00\x03\x00\xf1\x00\x00\xff\x00\x00\x00\xff\x00"
    "\x00\x00\xff\x00\x00\x00\x21\xf9\x04\x00\x00\x00\x00\x00\x2c\x00\x00\x00\x00"
    "\x04\x00\x03\x00\x00\x02\x04\x84\x2d\x67\x51\x00\x3b");
const Bytes kTiff = Literal(
    "\x49\x49\x2a\x00\x38\x00\x00\x00\xff\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00"
    "\xff\xff\x00\x00\xff\xff\x00\x00\xff\x00\x00\xff\xff\xff\x00\x00\xff\xff\x00"
    "\x00\xff\xff\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00\xff\x00\xff\x00\xff\x10"
    "\x00\x00\x01\x03\x00\x01\x00\x00\x00\x04\x00\x00\x00\x01\x01\x03\x00\x01\x00"
    "\x00\x00\x03\x00\x00\x00\x02\x01\x03\x00\x04\x00\x00\x00\xfe\x00\x00\x00\x03"
    "\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x06\x01\x03\x00\x01\x00\x00\x00"
    "\x02\x00\x00\x00\x0a\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x11\x01\x04"
    "\x00\x01\x00\x00\x00\x08\x00\x00\x00\x12\x01\x03\x00\x01\x00\x00\x00\x01\x00"
    "\x00\x00\x15\x01\x03\x00\x01\x00\x00\x00\x04\x00\x00\x00\x16\x01\x03\x00\x01"
    "\x00\x00\x00\x03\x00\x00\x00\x17\x01\x04\x00\x01\x00\x00\x00\x30\x00\x00\x00"
    "\x1c\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x29\x01\x03\x00\x02\x00\x00"
    "\x00\x00\x00\x01\x00\x3e\x01\x05\x00\x02\x00\x00\x00\x36\x01\x00\x00\x3f\x01"
    "\x05\x00\x06\x00\x00\x00\x06\x01\x00\x00\x52\x01\x03\x00\x01\x00\x00\x00\x02"
    "\x00\x00\x00\x00\x00\x00\x00\x08\x00\x08\x00\x08\x00\x08\x00\x85\xeb\x51\x00"
    "\x00\x00\x80\x00\xc3\xf5\xa8\x00\x00\x00\x00\x02\xcd\xcc\x4c\x00\x00\x00\x00"
    "\x01\xcd\xcc\x4c\x00\x00\x00\x80\x00\xcd\xcc\x4c\x00\x00\x00\x00\x02\x8f\xc2"
    "\xf5\x00\x00\x00\x00\x10\x37\x1a\xa0\x00\x00\x00\x00\x02\x2b\x87\x0a\x00\x00"
    "\x00\x20\x00");

Bytes Cut(const Bytes& b, std::size_t size) { return Bytes(b.begin(), b.begin() + size); }

// A run-length bitmap claiming 16384 x 16384 pixels in 60 bytes: its data is
// only the end marker.
const Bytes kRleClaimingGigabyte = Literal(
    "\x42\x4d\x3c\x00\x00\x00\x00\x00\x00\x00\x3a\x00\x00\x00\x28\x00\x00\x00\x00"
    "\x40\x00\x00\x00\x40\x00\x00\x01\x00\x08\x00\x01\x00\x00\x00\x02\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff"
    "\x00\x00\x01");
// Nine bytes that made an older JPEG decoder write past a table.
const Bytes kJpegNineBytes = Literal("\xff\xd8\xff\xc4\x01\xa2\x01\x05\xff");
// Only a signature and a header claiming 60000 x 60000.
const Bytes kPngClaiming60000 = Literal(
    "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x02\0\0\0\x0f\xb0\xe2\x15"
    "\0\0\0\0IEND\xae\x42\x60\x82");
// Start of image and a frame header claiming 30000 x 30000, and nothing else.
const Bytes kJpegClaiming30000 =
    Literal("\xff\xd8\xff\xc0\0\x11\x08\x75\x30\x75\x30\x03\x01\x11\0\x02\x11\0\x03\x11\0");
// A GIF whose first picture claims 20000 x 20000, without its pixels.
const Bytes kGifClaiming20000 =
    Literal("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\x20\x4e\x20\x4e\0\x02");
// A TIFF directory promising 65536 x 8192 pixels in one strip that is not there.
const Bytes kTiffClaimingHalfAGigapixel = Literal(
    "II*\0\x08\0\0\0\x09\0"
    "\0\x01\x04\0\x01\0\0\0\0\0\x01\0"    // width 65536
    "\x01\x01\x04\0\x01\0\0\0\0\x20\0\0"  // height 8192
    "\x02\x01\x03\0\x01\0\0\0\x08\0\0\0"
    "\x03\x01\x03\0\x01\0\0\0\x01\0\0\0"
    "\x06\x01\x03\0\x01\0\0\0\x01\0\0\0"
    "\x11\x01\x04\0\x01\0\0\0\xc8\0\0\0"
    "\x15\x01\x03\0\x01\0\0\0\x01\0\0\0"
    "\x16\x01\x04\0\x01\0\0\0\0\x20\0\0"
    "\x17\x01\x04\0\x01\0\0\0\0\0\0\x20"
    "\0\0\0\0");
// A GIF of 0 x 0 pixels.
const Bytes kGifEmpty =
    Literal("GIF89a\0\0\0\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\0\0\0\0\0\x02\x01\x2c\0;");
const Bytes kText = Literal("This is a text file, named as if it were a picture.");

// The 4 x 3 JPEG's frame header made to claim 8192 x 8192 pixels: its scan
// holds twelve blocks of the three million its size needs.
Bytes JpegClaiming8192() {
  Bytes b = kJpeg;
  for (std::size_t at = 0; at + 9 < b.size(); ++at)
    if (b[at] == 0xFF && b[at + 1] == 0xC0) {
      b[at + 5] = b[at + 7] = 0x20;
      b[at + 6] = b[at + 8] = 0;
      break;
    }
  return b;
}
// The 4 x 3 PNG's header made to claim 8192 x 8192 pixels.
Bytes PngClaiming8192() {
  Bytes b = kPng;
  for (std::size_t at : {16, 20}) b[at + 1] = 0, b[at + 2] = 0x20, b[at + 3] = 0;
  return b;
}
// 69 bytes whose one picture claims 17993 x 14750 pixels.
const Bytes kGifClaiming17993 = [] {
  Bytes b =
      Literal("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\x49\x46\x9e\x39\0\x02\x24");
  b.insert(b.end(), 36, 0x5A);
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}();

std::uint32_t Crc32(const Bytes& b, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < b.size(); ++i) {
    crc ^= b[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBe32(Bytes& b, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A zlib stream of `bytes` bytes that inflates 158-fold into zeros: one
// block of fixed codes, a zero, then copies of 258 bytes at distance 1 in 13
// bits each.
Bytes ZeroBomb(std::size_t bytes) {
  Bytes out = {0x78, 0x01};
  std::uint32_t bits = 0;
  int count = 0;
  auto put = [&](std::uint32_t value, int n) {  // least significant bit first
    bits |= value << count;
    for (count += n; count >= 8; count -= 8, bits >>= 8)
      out.push_back(static_cast<std::uint8_t>(bits));
  };
  auto code = [&](std::uint32_t value, int n) {  // Huffman codes go most significant bit first
    std::uint32_t reversed = 0;
    for (int i = 0; i < n; ++i) reversed |= ((value >> i) & 1u) << (n - 1 - i);
    put(reversed, n);
  };
  put(1, 1);      // the last block
  put(1, 2);      // of fixed codes
  code(0x30, 8);  // a literal 0
  std::uint64_t length = 1;
  while (out.size() + 8 < bytes) {
    code(0xC5, 8);  // length 258
    code(0, 5);     // distance 1
    length += 258;
  }
  code(0, 7);  // end of block
  if (count > 0) out.push_back(static_cast<std::uint8_t>(bits));
  PutBe32(out, static_cast<std::uint32_t>((length % 65521) << 16 | 1));  // Adler-32 of zeros
  return out;
}

// The 4 x 3 PNG with `chunks` compressed comments of `each` bytes after its
// header, each inflating to about 158 times that.
Bytes PngWithComments(int chunks, std::size_t each) {
  const std::size_t afterHeader = 33;
  Bytes b(kPng.begin(), kPng.begin() + afterHeader);
  const Bytes bomb = ZeroBomb(each);
  for (int i = 0; i < chunks; ++i) {
    Bytes chunk;
    PutBe32(chunk, static_cast<std::uint32_t>(8 + 1 + bomb.size()));
    for (char c : {'z', 'T', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', '\0', '\0'})
      chunk.push_back(static_cast<std::uint8_t>(c));
    chunk.insert(chunk.end(), bomb.begin(), bomb.end());
    PutBe32(chunk, Crc32(chunk, 4));
    b.insert(b.end(), chunk.begin(), chunk.end());
  }
  b.insert(b.end(), kPng.begin() + afterHeader, kPng.end());
  return b;
}

// An icon of one picture stored as a PNG file.
Bytes IconOfPng(const Bytes& png) {
  Bytes b = {0, 0, 1, 0, 1, 0, 4, 3, 0, 0, 1, 0, 32, 0};
  for (std::size_t v : {png.size(), std::size_t{22}})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  b.insert(b.end(), png.begin(), png.end());
  return b;
}

// The 4 x 3 GIF followed by `frames` - 1 more copies of its picture.
Bytes GifWithFrames(int frames) {
  const std::size_t firstFrame = 25;  // after the colour table: its control block
  Bytes b(kGif.begin(), kGif.end() - 1);
  for (int i = 1; i < frames; ++i) b.insert(b.end(), kGif.begin() + firstFrame, kGif.end() - 1);
  b.push_back(0x3B);
  return b;
}

const std::wstring kFolder = L"C:\\Pictures\\";

std::wstring MessageFor(os::Os& os, const std::wstring& path, const Bytes& bytes) {
  try {
    background::DecodePicture(os, path, bytes);
  } catch (const Error& e) {
    return e.Message();
  }
  return L"(decoded)";
}

TEST_F(ContractTest, PicturesThatCannotBeTakenAreRefusedInTheSameWords) {
  auto named = [](const wchar_t* name, const std::wstring& sentence) {
    return kFolder + name + L"\n" + sentence;
  };
  const std::wstring kJpegBad = L"The file is not a valid JPEG picture.";
  const std::wstring kPngBad = L"The file is not a valid PNG picture.";
  struct Case {
    const wchar_t* name;
    Bytes bytes;
    std::wstring message;
  };
  const Case cases[] = {
      {L"claims.bmp", kRleClaimingGigabyte, L"Bitmap image is not valid"},
      {L"claims.png", kPngClaiming60000,
       named(L"claims.png", L"The picture is too large to handle (60000 x 60000 pixels).")},
      {L"claims.jpg", kJpegClaiming30000,
       named(L"claims.jpg", L"The picture is too large to handle (30000 x 30000 pixels).")},
      {L"claims.gif", kGifClaiming20000,
       named(L"claims.gif", L"The picture is too large to handle (20000 x 20000 pixels).")},
      {L"claims-8192.jpg", JpegClaiming8192(), named(L"claims-8192.jpg", kJpegBad)},
      {L"claims-8192.png", PngClaiming8192(), named(L"claims-8192.png", kPngBad)},
      {L"claims-17993.gif", kGifClaiming17993,
       named(L"claims-17993.gif", std::int64_t{17993} * 14750 > gfx::Bitmap32::kMaxPixels
                                      ? gfx::TooLargeText(17993, 14750)
                                      : L"The file is not a valid GIF picture.")},
      {L"claims.tif", kTiffClaimingHalfAGigapixel,
       named(L"claims.tif", L"The picture is too large to handle (65536 x 8192 pixels).")},
      {L"cut.jpg", Cut(kJpeg, kJpeg.size() - 40), named(L"cut.jpg", kJpegBad)},
      {L"nine.jpg", kJpegNineBytes, named(L"nine.jpg", kJpegBad)},
      {L"png.jpg", kPng, named(L"png.jpg", kJpegBad)},
      {L"cut.png", Cut(kPng, 40), named(L"cut.png", kPngBad)},
      {L"text.png", kText, named(L"text.png", kPngBad)},
      {L"empty.png", {}, named(L"empty.png", kPngBad)},
      {L"text.gif", kText, named(L"text.gif", L"The file is not a valid GIF picture.")},
      {L"cut.gif", Cut(kGif, 30), named(L"cut.gif", L"The file is not a valid GIF picture.")},
      {L"text.tif", kText, named(L"text.tif", L"The file is not a valid TIFF picture.")},
      {L"text.ico", kText, named(L"text.ico", L"The file is not a valid icon.")},
      {L"text.xyz", kText, L"Unknown picture file extension (.xyz)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageFor(Os(), kFolder + c.name, c.bytes), c.message)
        << testing::PrintToString(c.message);
}

TEST_F(ContractTest, AGifOfNoSizeIsAnEmptyPictureForTheCallerToCallTooSmall) {
  gfx::Bitmap32 picture(1, 1);
  ASSERT_NO_THROW(picture = background::DecodePicture(Os(), kFolder + L"empty.gif", kGifEmpty));
  EXPECT_TRUE(picture.Empty());
}

TEST_F(ContractTest, WhatThePictureDoesNotNeedIsNotDecoded) {
  struct Case {
    const wchar_t* name;
    Bytes bytes;
    const Bytes& plain;
  };
  // 20 MB of comments that would inflate to 3 GB, 2 MB of them in an icon;
  // 10,000 frames.
  const Bytes iconPng = IconOfPng(kPng);
  const Case cases[] = {{L"comments.png", PngWithComments(20, 1 << 20), kPng},
                        {L"comments.ico", IconOfPng(PngWithComments(2, 1 << 20)), iconPng},
                        {L"frames.gif", GifWithFrames(10000), kGif}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    const gfx::Bitmap32 plain = background::DecodePicture(Os(), kFolder + c.name, c.plain);
    EXPECT_EQ(background::DecodePicture(Os(), kFolder + c.name, c.bytes), plain);
  }
}

TEST_F(ContractTest, LosslessFilesGiveTheSamePixelsAndJpegCloseToThem) {
  constexpr Color32 kRed = Argb(255, 255, 0, 0), kBlue = Argb(255, 0, 0, 255),
                    kGreen = Argb(255, 0, 255, 0);
  struct Case {
    const wchar_t* name;
    Bytes bytes;
    int tolerance;
  };
  const Case cases[] = {
      {L"a.png", kPng, 0}, {L"a.gif", kGif, 0}, {L"a.tif", kTiff, 0}, {L"a.jpg", kJpeg, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    const gfx::Bitmap32 picture = background::DecodePicture(Os(), kFolder + c.name, c.bytes);
    ASSERT_EQ(picture.Width(), 4);
    ASSERT_EQ(picture.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const Color32 expected = x == 1 && y == 1 ? kBlue : x == 3 && y == 2 ? kGreen : kRed;
        const Color32 got = picture.At(x, y);
        if (c.tolerance == 0) {
          EXPECT_EQ(got, expected) << x << "," << y;
          continue;
        }
        EXPECT_EQ(gfx::AlphaOf(got), 255);
        EXPECT_NEAR(gfx::RedOf(got), gfx::RedOf(expected), c.tolerance) << x << "," << y;
        EXPECT_NEAR(gfx::BlueOf(got), gfx::BlueOf(expected), c.tolerance) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace veltrane::contract
