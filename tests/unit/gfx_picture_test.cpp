/*
 * Builds small picture files byte by byte in memory and checks how the picture code names their
 * format, decodes bitmaps, reads stated sizes, refuses implausible files and trims metadata before
 * decoding. The bitmap tests share one route: a BmpFile description goes through Encode to bytes,
 * then to ReadBmp, and the result is compared with a Bitmap32 written out by hand. The JPEG, GIF,
 * PNG and icon builders produce only the framing that size checks and trimming look at, not data
 * meant to decode. Failures are compared by message text through ErrorOf, so a changed wording
 * fails these tests as surely as a changed decision.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/gfx/picture.h"
#include "unit/gfx_test_util.h"

namespace veltrane::gfx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The one text accepted when ReadBmp refuses a file, whatever the reason, so a refusal that words
// itself differently fails the tests.
const std::wstring kNotValid = L"Bitmap image is not valid";

// Turns the outcome of a call into text, so that success and failure go through the same
// comparison. Only Error is caught: any other exception escapes to the test framework and fails
// the test, which keeps a stray standard exception from passing as a refusal.
std::wstring ErrorOf(auto&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.Message();
  }
  return L"(no error)";
}

// ---- Format dispatch -------------------------------------------------------

TEST(GfxPictureFormat, ChoosesByMagicThenExtension) {
  struct Case {
    const wchar_t* path;
    Bytes bytes;
    PictureFormat expected;
  };
  // The signature is asked first, so bytes starting with B and M win over a .jpg name, while JPEG
  // bytes do not override a .bmp name. Letter case is ignored, only the last dot of the file name
  // counts, and empty contents still leave the extension to decide.
  const Case cases[] = {
      {L"C:\\p\\photo.jpg", {0xFF, 0xD8}, PictureFormat::Jpeg},
      {L"C:\\p\\PHOTO.JPG", {0xFF, 0xD8}, PictureFormat::Jpeg},
      {L"a.JpEg", {}, PictureFormat::Jpeg},
      {L"a.gif", {}, PictureFormat::Gif},
      {L"a.png", {}, PictureFormat::Png},
      {L"a.tif", {}, PictureFormat::Tiff},
      {L"a.TIFF", {}, PictureFormat::Tiff},
      {L"a.ico", {}, PictureFormat::Icon},
      {L"a.emf", {}, PictureFormat::Emf},
      {L"a.wmf", {}, PictureFormat::Wmf},
      {L"a.bmp", {0xFF, 0xD8}, PictureFormat::Bmp},  // a JPEG named .bmp goes to the bitmap reader
      {L"bitmap.jpg", {'B', 'M', 0}, PictureFormat::Bmp},
      {L"no-extension", {'B', 'M'}, PictureFormat::Bmp},
      {L"C:\\x.y\\archive.tar.png", {}, PictureFormat::Png},
      {L"C:\\Photos\\beach.2020.jpg", {}, PictureFormat::Jpeg},
      {L"C:\\Photos\\scan.TIF.tiff", {}, PictureFormat::Tiff},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatForFile(c.path, c.bytes), c.expected) << c.path;
}

TEST(GfxPictureFormat, UnknownExtensionNamesItAsTyped) {
  struct Case {
    const wchar_t* path;
    const wchar_t* message;
  };
  // The message repeats the extension with its letter case kept. A name without a dot and a name
  // ending in one both give "(.)", and a dot in a directory name does not count: dir.jpg\noext has
  // no extension.
  const Case cases[] = {
      {L"C:\\p\\notes.TXT", L"Unknown picture file extension (.TXT)"},
      {L"C:\\p\\noext", L"Unknown picture file extension (.)"},
      {L"C:\\dir.jpg\\noext", L"Unknown picture file extension (.)"},
      {L"trailing.", L"Unknown picture file extension (.)"},
      {L"a.jpgx", L"Unknown picture file extension (.jpgx)"},
      {L"B", L"Unknown picture file extension (.)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf([&] { FormatForFile(c.path, {'B'}); }), c.message) << c.path;
}

// ---- Bitmap files built here ----------------------------------------------

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  // Low byte first, as bitmap files store numbers. The buffer must already reach at + 1, because
  // operator[] neither grows nor checks it; bits of v above the sixteenth are dropped.
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  // The low half goes first, which keeps the whole value little-endian: 0x01020304 is stored as 04
  // 03 02 01.
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// Describes a bitmap file without judging it: Encode writes contradictory values as they are,
// which is how the refusal cases are made. The cases use designated initialisers, which must
// follow the order of declaration, so moving a field here breaks them.
struct BmpFile {
  // Also picks the layout in Encode: 12 means the core header with 16-bit width and height,
  // anything else the fields of the 40-byte header. A larger size leaves the bytes after those
  // fields zero unless headerMasks fills them.
  std::uint32_t headerSize = 40;
  int width = 0;
  int height = 0;  // negative: top-down
  int bits = 24;
  // 0 is uncompressed, 1 is RLE8, 2 is RLE4, 3 is bit fields with masks; the refusal cases also
  // use 4, an embedded JPEG.
  std::uint32_t compression = 0;
  Bytes palette = {};                           // entries already in file form (3 or 4 bytes each)
  Bytes afterHeader = {};                       // e.g. masks after a 40-byte header
  std::vector<std::uint32_t> headerMasks = {};  // inside a 52/56/108/124-byte header
  // Written to the header independently of how many entries palette holds. Zero leaves the count
  // unstated: the RLE8 case pairs zero with four entries at 8 bits and still has to decode.
  std::uint32_t colorsUsed = 0;
  Bytes pixels = {};  // rows exactly as stored, padding included
};

Bytes Encode(const BmpFile& s) {
  // Pixels begin straight after the 14-byte file header, the info header, any masks and the
  // palette. A 24-bit file with a 40-byte header has them at 54; four palette entries of 4 bytes
  // move that to 70.
  const std::size_t dataAt = 14 + s.headerSize + s.afterHeader.size() + s.palette.size();
  Bytes b(dataAt, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(dataAt + s.pixels.size()));
  Put32(b, 10, static_cast<std::uint32_t>(dataAt));
  Put32(b, 14, s.headerSize);
  if (s.headerSize == 12) {
    Put16(b, 18, static_cast<std::uint32_t>(s.width));
    Put16(b, 20, static_cast<std::uint32_t>(s.height));
    Put16(b, 22, 1);
    Put16(b, 24, static_cast<std::uint32_t>(s.bits));
  } else {
    // The cast keeps the two's complement bits, so a height of -2 is stored as 0xFFFFFFFE and read
    // back as top-down.
    Put32(b, 18, static_cast<std::uint32_t>(s.width));
    Put32(b, 22, static_cast<std::uint32_t>(s.height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(s.bits));
    Put32(b, 30, s.compression);
    Put32(b, 34, static_cast<std::uint32_t>(s.pixels.size()));
    Put32(b, 46, s.colorsUsed);
    // Offset 54 is the file header plus the first 40 bytes of the info header, where the larger
    // headers keep their red, green, blue and alpha masks. Four masks end at 70, so headerSize
    // must be at least 56 or the writes run into what follows.
    for (std::size_t i = 0; i < s.headerMasks.size(); ++i) Put32(b, 54 + 4 * i, s.headerMasks[i]);
  }
  // The vector was sized up to dataAt, so masks and palette are filled in place and at ends
  // exactly there; only then may the pixels be appended.
  std::size_t at = 14 + s.headerSize;
  for (std::uint8_t v : s.afterHeader) b[at++] = v;
  for (std::uint8_t v : s.palette) b[at++] = v;
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

Bytes Le32(std::initializer_list<std::uint32_t> values) {
  Bytes out;
  for (std::uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}

// Alpha is the top byte, followed by red, green and blue. The opaque colours therefore start with
// 0xFF, and a decoder that gets only the alpha wrong still fails the comparison.
constexpr Color32 kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u,
                  kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kGrey = 0xFF808080u;
constexpr Color32 kNone = 0;  // pixels an RLE stream skipped

// Palettes in file order (blue, green, red[, reserved]); colours 0..3 are
// black, red, green, blue, and the rest grey.
Bytes Quads(int count) {
  const Color32 colors[] = {kBlack, kRed, kGreen, kBlue};
  Bytes out;
  for (int i = 0; i < count; ++i) {
    const Color32 c = i < 4 ? colors[i] : kGrey;
    // The reserved byte is deliberately not zero or 255. Red becomes 00 00 FF 7F, so a reader that
    // took the fourth byte for alpha would return 0x7F instead of the opaque colour expected.
    for (std::uint8_t v : {BlueOf(c), GreenOf(c), RedOf(c), std::uint8_t{0x7F}}) out.push_back(v);
  }
  return out;
}
Bytes Triples(int count) {
  // Core headers use palette entries without the reserved byte, so each fourth byte of the Quads
  // form is dropped: 256 entries shrink from 1024 to 768 bytes.
  Bytes q = Quads(count), out;
  for (std::size_t i = 0; i < q.size(); ++i)
    if (i % 4 != 3) out.push_back(q[i]);
  return out;
}

// Takes pixels in reading order, top row first, whatever order the file stores them in. The list
// must hold width * height colours, since the iterator is not checked against its end.
Bitmap32 Picture(int width, int height, std::initializer_list<Color32> topDownPixels) {
  Bitmap32 b(width, height);
  auto it = topDownPixels.begin();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.Set(x, y, *it++);
  return b;
}

struct ValidCase {
  const char* name;
  BmpFile file;
  Bitmap32 expected;
};

// Three tests share this list, and another picks its 24-bit file by position. A new case must need
// its last byte, since every shorter prefix has to be refused; put it after the 24-bit case, or
// the position changes.
std::vector<ValidCase> ValidCases() {
  std::vector<ValidCase> cases;
  // 3 x 2 pictures: odd widths exercise row padding; rows are stored bottom-up
  // unless the height is negative.
  cases.push_back({"1 bit",
                   {.width = 3,
                    .height = 2,
                    .bits = 1,
                    .palette = Quads(2),
                    .pixels = {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}},
                   Picture(3, 2, {kBlack, kRed, kBlack, kRed, kBlack, kRed})});
  // Each byte holds two indices, high nibble first. The stored first row 01 20 gives 0, 1, 2 and
  // is the bottom one; 3F 10 gives 3, 15, 1, hence blue, grey, red on top. Two bytes of indices
  // are padded to four.
  cases.push_back({"4 bit",
                   {.width = 3,
                    .height = 2,
                    .bits = 4,
                    .palette = Quads(16),
                    .pixels = {0x01, 0x20, 0, 0, 0x3F, 0x10, 0, 0}},
                   Picture(3, 2, {kBlue, kGrey, kRed, kBlack, kRed, kGreen})});
  cases.push_back({"8 bit with colours used",
                   {.width = 3,
                    .height = 2,
                    .bits = 8,
                    .palette = Quads(4),
                    .colorsUsed = 4,
                    .pixels = {3, 2, 1, 0, 0, 1, 3, 0}},
                   Picture(3, 2, {kBlack, kRed, kBlue, kBlue, kGreen, kRed})});
  // The negative height puts the first stored row on top, the reverse of the case before. Index 9
  // reaches past the four named colours and must come out grey.
  cases.push_back({"8 bit top-down",
                   {.width = 3,
                    .height = -2,
                    .bits = 8,
                    .palette = Quads(256),
                    .pixels = {3, 2, 1, 0, 0, 9, 3, 0}},
                   Picture(3, 2, {kBlue, kGreen, kRed, kBlack, kGrey, kBlue})});
  // The third pixel, bytes 10 42, reads as 0x4210, which holds 16 in each of the three 5-bit
  // fields. Six bytes of pixels are padded to eight.
  cases.push_back(
      {"16 bit 5-5-5",
       {.width = 3, .height = 1, .bits = 16, .pixels = {0x00, 0x7C, 0xE0, 0x03, 0x10, 0x42, 0, 0}},
       // 16 of 31 widens to 132
       Picture(3, 1, {kRed, kGreen, Argb(255, 132, 132, 132)})});
  // Here green has six bits, so its full value is 63 rather than 31 and must still widen to 255.
  // The masks follow the 40-byte header instead of lying inside it.
  cases.push_back({"16 bit 5-6-5 bitfields",
                   {.width = 2,
                    .height = 1,
                    .bits = 16,
                    .compression = 3,
                    .afterHeader = Le32({0xF800, 0x07E0, 0x001F}),
                    .pixels = {0x00, 0xF8, 0xE0, 0x07}},
                   Picture(2, 1, {kRed, kGreen})});
  // Pixels are stored blue, green, red, so 30 20 10 becomes red 0x10, green 0x20, blue 0x30. A row
  // is 9 bytes padded to 12; a reader that skipped the padding step would shift the whole upper
  // row.
  cases.push_back(
      {"24 bit",
       {.width = 3, .height = 2, .bits = 24, .pixels = {0xFF, 0,    0, 0, 0xFF, 0,    0,    0,
                                                        0xFF, 0,    0, 0, 0x30, 0x20, 0x10, 0xFF,
                                                        0xFF, 0xFF, 0, 0, 0,    0,    0,    0}},
       Picture(3, 2, {Argb(255, 0x10, 0x20, 0x30), kWhite, kBlack, kBlue, kGreen, kRed})});
  cases.push_back({"32 bit plain ignores the fourth byte",
                   {.width = 2, .height = 1, .bits = 32, .pixels = {1, 2, 3, 0, 4, 5, 6, 0x80}},
                   Picture(2, 1, {Argb(255, 3, 2, 1), Argb(255, 6, 5, 4)})});
  // The masks put red in the lowest byte, the reverse of the usual order. The pixel reads as
  // 0x44332211, so red is 0x11, and the 0x44 that no mask covers must not turn into alpha.
  cases.push_back({"32 bit bitfields after header, no alpha mask",
                   {.width = 1,
                    .height = 1,
                    .bits = 32,
                    .compression = 3,
                    .afterHeader = Le32({0x000000FF, 0x0000FF00, 0x00FF0000}),
                    .pixels = {0x11, 0x22, 0x33, 0x44}},
                   Picture(1, 1, {Argb(255, 0x11, 0x22, 0x33)})});
  cases.push_back({"32 bit v5 with alpha mask",
                   {.headerSize = 124,
                    .width = 2,
                    .height = 1,
                    .bits = 32,
                    .compression = 3,
                    .headerMasks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                    .pixels = {1, 2, 3, 0x40, 4, 5, 6, 0xFF}},
                   Picture(2, 1, {Argb(0x40, 3, 2, 1), Argb(255, 6, 5, 4)})});
  // The same masks as the case before except for alpha. A zero mask means there is no alpha
  // channel, so 0x40 in the fourth byte is ignored and the pixel is opaque.
  cases.push_back({"32 bit v4 with zero alpha mask is opaque",
                   {.headerSize = 108,
                    .width = 1,
                    .height = 1,
                    .bits = 32,
                    .compression = 3,
                    .headerMasks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0},
                    .pixels = {1, 2, 3, 0x40}},
                   Picture(1, 1, {Argb(255, 3, 2, 1)})});
  cases.push_back({"core header 8 bit",
                   {.headerSize = 12,
                    .width = 2,
                    .height = 1,
                    .bits = 8,
                    .palette = Triples(256),
                    .pixels = {2, 3, 0, 0}},
                   Picture(2, 1, {kGreen, kBlue})});
  // One pixel of three bytes needs one byte of padding per row, with the core header just as with
  // the longer ones. The first stored row is red and ends up at the bottom.
  cases.push_back({"core header 24 bit",
                   {.headerSize = 12,
                    .width = 1,
                    .height = 2,
                    .bits = 24,
                    .pixels = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0}},
                   Picture(1, 2, {kGreen, kRed})});
  // RLE8, 4 x 3: bottom row a run of 3 then EOL; middle row an absolute run of
  // 3 (padded) then EOL; a delta skips to column 2 of the top row; end.
  cases.push_back(
      {"RLE8",
       {.width = 4,
        .height = 3,
        .bits = 8,
        .compression = 1,
        .palette = Quads(4),
        .pixels = {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 0, 1, 3, 0, 1}},
       Picture(4, 3,
               {kNone, kNone, kBlue, kNone, kGreen, kBlue, kRed, kNone, kRed, kRed, kRed, kNone})});
  // RLE4, 5 x 1: a run alternating two nibbles, then an absolute run of 3.
  cases.push_back({"RLE4",
                   {.width = 5,
                    .height = 1,
                    .bits = 4,
                    .compression = 2,
                    .palette = Quads(16),
                    .pixels = {2, 0x12, 0, 3, 0x32, 0x10, 0, 1}},
                   Picture(5, 1, {kRed, kGreen, kBlue, kGreen, kRed})});
  return cases;
}

TEST(GfxReadBmp, DecodesEachLayoutPixelExact) {
  for (const ValidCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    // Declared outside the macro because the statement inside ASSERT_NO_THROW has a scope of its
    // own, and the comparison below needs the result.
    Bitmap32 got;
    ASSERT_NO_THROW(got = ReadBmp(Encode(c.file)));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(GfxReadBmp, RejectsHostileFiles) {
  const Bytes valid = Encode(ValidCases()[6].file);  // 24 bit, 3 x 2
  // Overwrites four bytes, which suits the 32-bit fields: data offset at 10, header size at 14,
  // width at 18, height at 22, compression at 30. Planes at 26 and depth at 28 are 16-bit
  // neighbours, so their cases set a single byte instead of disturbing both.
  auto patched = [&](std::size_t at, std::uint32_t v) {
    Bytes b = valid;
    Put32(b, at, v);
    return b;
  };
  auto rle8 = [](int width, int height, Bytes stream) {
    return Encode({.width = width,
                   .height = height,
                   .bits = 8,
                   .compression = 1,
                   .palette = Quads(4),
                   .pixels = std::move(stream)});
  };
  // A header with no pixel data that claims 100000 x 100000, or 10^10 pixels. That product does
  // not fit in 32 bits, so the size has to be multiplied in a wider type to be judged rightly.
  Bytes huge(54, 0);
  huge[0] = 'B', huge[1] = 'M';
  Put32(huge, 10, 54), Put32(huge, 14, 40), Put32(huge, 18, 100000), Put32(huge, 22, 100000);
  Put16(huge, 26, 1), Put16(huge, 28, 24);
  Bytes thinTall = huge;  // within the pixel limit, but its rows are not in the file
  // 2^26 rows of one pixel take 4 bytes each with padding, 256 MiB in all, against the 16 bytes
  // added below. Here the length of the file has to refuse it, not the pixel limit.
  Put32(thinTall, 18, 1), Put32(thinTall, 22, 1 << 26);
  thinTall.resize(thinTall.size() + 16);

  struct Case {
    const char* name;
    Bytes bytes;
  };
  // A few cases sit on an edge. A height of 0x80000000 has no positive counterpart in 32 bits, so
  // negating it would overflow. The mask 0x1F0000 is contiguous but lies above bit 15. An RLE pair
  // describes at most 255 pixels, so a stream of two pairs covers 510 and a row of 511 is refused.
  const Case cases[] = {
      {"empty file", {}},
      {"only the signature", {'B', 'M'}},
      {"truncated pixels", Bytes(valid.begin(), valid.end() - 1)},
      {"100000 x 100000 in 54 bytes", huge},
      {"rows beyond the file", thinTall},
      {"negative width", patched(18, static_cast<std::uint32_t>(-3))},
      {"zero width", patched(18, 0)},
      {"zero height", patched(22, 0)},
      {"most negative height", patched(22, 0x80000000u)},
      {"offset beyond the file", patched(10, 0xFFFFFFF0u)},
      {"offset inside the header", patched(10, 20)},
      {"unknown header size", patched(14, 20)},
      {"two planes",
       [&] {
         Bytes b = valid;
         // The low byte of the plane count, which is 1 in a regular file.
         b[26] = 2;
         return b;
       }()},
      {"7 bits per pixel",
       [&] {
         Bytes b = valid;
         b[28] = 7;
         return b;
       }()},
      {"embedded JPEG", patched(30, 4)},
      {"colours used beyond depth", Encode({.width = 1,
                                            .height = 1,
                                            .bits = 1,
                                            .palette = Quads(2),
                                            .colorsUsed = 3,
                                            .pixels = {0, 0, 0, 0}})},
      {"index outside palette",
       Encode({.width = 1, .height = 1, .bits = 8, .palette = Quads(2), .pixels = {5, 0, 0, 0}})},
      {"scattered mask", Encode({.width = 1,
                                 .height = 1,
                                 .bits = 32,
                                 .compression = 3,
                                 .afterHeader = Le32({0x00FF00FF, 0x0000FF00, 0}),
                                 .pixels = {0, 0, 0, 0}})},
      {"16-bit mask wider than a pixel", Encode({.width = 2,
                                                 .height = 1,
                                                 .bits = 16,
                                                 .compression = 3,
                                                 .afterHeader = Le32({0x1F0000, 0x7E0, 0x1F}),
                                                 .pixels = {0, 0, 0, 0}})},
      {"RLE run past the row", rle8(4, 1, {10, 1, 0, 1})},
      {"RLE absolute run past the row", rle8(2, 1, {0, 3, 1, 1, 1, 0, 0, 1})},
      {"RLE delta then run past the picture", rle8(4, 2, {0, 2, 0, 5, 1, 1, 0, 1})},
      {"RLE stream cut short", rle8(4, 2, {2, 1, 0, 0})},
      // 60 bytes, 16384 x 16384: the stream is only the end marker.
      {"RLE claiming more than its data can describe", rle8(16384, 16384, {0, 1})},
      {"RLE one pixel beyond what its pairs can describe", rle8(255 * 2 + 1, 1, {255, 1, 0, 1})},
      {"RLE absolute run cut short", rle8(4, 1, {0, 4, 1, 2})},
      {"RLE top-down", Encode({.width = 2,
                               .height = -1,
                               .bits = 8,
                               .compression = 1,
                               .palette = Quads(4),
                               .pixels = {2, 1, 0, 1}})},
      {"RLE8 on 4-bit", Encode({.width = 2,
                                .height = 1,
                                .bits = 4,
                                .compression = 1,
                                .palette = Quads(16),
                                .pixels = {2, 1, 0, 1}})},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { ReadBmp(c.bytes); }), kNotValid) << c.name;
}

TEST(GfxReadBmp, EveryTruncationIsRefused) {
  for (const ValidCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    const Bytes full = Encode(c.file);
    // Runs from the empty file to one byte short of the whole; for the 24-bit case of 78 bytes
    // that is 0 to 77. Even a file that lacks only row padding or the RLE end marker must be
    // refused.
    for (std::size_t len = 0; len < full.size(); ++len) {
      const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
      EXPECT_EQ(ErrorOf([&] { ReadBmp(cut); }), kNotValid) << "length " << len;
    }
  }
}

TEST(GfxReadBmp, CorruptHeaderBytesOnlyThrow) {
  // Uncompressed layouts only: their size is bounded by the file, so any
  // header byte value either decodes or is refused.
  for (const ValidCase& c : ValidCases()) {
    if (c.file.compression == 1 || c.file.compression == 2) continue;
    SCOPED_TRACE(c.name);
    const Bytes full = Encode(c.file);
    // Eighty bytes cover the file header and a 40-byte info header, which end at 54, and then some
    // palette or pixel bytes. Shorter files stop at their own length, such as the plain 32-bit one
    // with 62 bytes.
    for (std::size_t at = 0; at < std::min<std::size_t>(full.size(), 80); ++at)
      for (std::uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        Bytes b = full;
        b[at] = v;
        // No exception is a pass as well, since many of these values still leave a file that
        // decodes. What is ruled out is an Error with another text or an exception of another
        // type, which would escape the handler.
        try {
          ReadBmp(b);
        } catch (const Error& e) {
          EXPECT_EQ(e.Message(), kNotValid);
        }
      }
  }
}

TEST(GfxReadBmp, RleDescribingEveryPixelWithFullRunsIsAccepted) {
  // Two full runs of 255 pixels and the end marker: the most a stream of
  // three pairs can describe.
  const Bytes file = Encode({.width = 255 * 3,
                             .height = 1,
                             .bits = 8,
                             .compression = 1,
                             .palette = Quads(4),
                             .pixels = {255, 1, 255, 2, 0, 1}});
  Bitmap32 got;
  ASSERT_NO_THROW(got = ReadBmp(file));
  // Pixel 254 ends the first run, 255 starts the second, and 510 is the first one that the end
  // marker leaves untouched. The width of 765 is exactly three pairs at 255 pixels, so the
  // plausibility check must count the end marker as a pair and allow equality.
  EXPECT_EQ(got.At(254, 0), kRed);
  EXPECT_EQ(got.At(255, 0), kGreen);
  EXPECT_EQ(got.At(510, 0), kNone);
}

// ---- Sizes stated in headers and the pixel limit ----------------------------

TEST(GfxPictureSize, HeadersStateTheirSizeWithoutDecoding) {
  // These 24 bytes end with the height, the least that can state a size: signature, chunk length,
  // type, then two big-endian numbers. 0000EA60 is 60000 and 00010002 is 65538; without the last
  // byte there is no answer.
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                     'I',  'H', 'D', 'R', 0,    0,    0xEA, 0x60, 0, 1, 0, 2};
  // An application segment before the frame header; a table-only stream.
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4,    0,    0,    0xFF,
                      0xFF, 0xC2, 0,    11,   8, 0x01, 0x02, 0x03, 0x04};
  const Bytes jpegTablesOnly = {0xFF, 0xD8, 0xFF, 0xDB, 0, 2, 0xFF, 0xD9};
  // A quantisation and a Huffman table (whose marker lies among the frame
  // markers) ahead of the frame header.
  const Bytes jpegTablesFirst = {0xFF, 0xD8, 0xFF, 0xDB, 0, 4, 0, 1, 0xFF, 0xC4, 0,    4,    0,   1,
                                 0xFF, 0xC0, 0,    11,   8, 0, 9, 0, 7,    0x01, 0x01, 0x11, 0x00};
  // Global colour table of 2 entries, a control extension, then the image.
  const Bytes gif = {'G', 'I', 'F', '8',  '9',  'a',  1,    0,    1,    0,    0x80, 0,
                     0,   0,   0,   0,    0xFF, 0xFF, 0xFF, 0x21, 0xF9, 4,    1,    0,
                     0,   0,   0,   0x2C, 0,    0,    0,    0,    0x34, 0x12, 0x78, 0x56};
  struct Case {
    const char* name;
    PictureFormat format;
    Bytes bytes;
    std::optional<PixelSize> expected;
  };
  // JPEG frames state height before width, both high byte first, so 01 02 03 04 is 0x0304 wide and
  // 0x0102 high. GIF numbers are low byte first, and the size expected is that of the image, not
  // of the 1 x 1 screen in the file header.
  const Case cases[] = {
      {"PNG", PictureFormat::Png, png, PixelSize{60000, 65538}},
      {"PNG cut in its header", PictureFormat::Png, Bytes(png.begin(), png.end() - 1), {}},
      {"JPEG after other segments", PictureFormat::Jpeg, jpeg, PixelSize{0x0304, 0x0102}},
      {"JPEG without a frame", PictureFormat::Jpeg, jpegTablesOnly, {}},
      {"JPEG with its tables first", PictureFormat::Jpeg, jpegTablesFirst, PixelSize{7, 9}},
      {"GIF image after an extension", PictureFormat::Gif, gif, PixelSize{0x1234, 0x5678}},
      {"PNG bytes asked as a GIF", PictureFormat::Gif, png, {}},
      {"bitmaps state theirs elsewhere", PictureFormat::Bmp, Bytes{'B', 'M'}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = StatedSize(c.format, c.bytes);
    // Stops the test on a mismatch, because the lines below read through c.expected, which holds a
    // value only if both sides do.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->width, c.expected->width);
      EXPECT_EQ(got->height, c.expected->height);
    }
  }
}

TEST(GfxPictureSize, MoreThanTheLimitIsTooLargeInOurWords) {
  const std::int64_t side = std::int64_t{1} << 15;  // 2^30 pixels: over the limit of any build
  EXPECT_EQ(ErrorOf([&] { CheckPixelCount(side, side); }),
            L"The picture is too large to handle (32768 x 32768 pixels).");
  // The constructor must give the same refusal as the bare check, before it tries to allocate 2^30
  // pixels.
  EXPECT_EQ(ErrorOf([&] { Bitmap32(static_cast<int>(side), static_cast<int>(side)); }),
            L"The picture is too large to handle (32768 x 32768 pixels).");
  // The limit itself is allowed and one more is not. The second text comes from TooLargeText, as
  // the limit is a constant whose digits are not spelled out here.
  EXPECT_EQ(ErrorOf([] { CheckPixelCount(Bitmap32::kMaxPixels, 1); }), L"(no error)");
  EXPECT_EQ(ErrorOf([] { CheckPixelCount(Bitmap32::kMaxPixels + 1, 1); }),
            TooLargeText(Bitmap32::kMaxPixels + 1, 1));
}

// ---- What a file can describe -------------------------------------------

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Start of image, `before`, a frame header of `marker` for width x height
// with one component per sampling byte (h << 4 | v), a scan of
// `scanBytes` bytes of data over all of them, end of image.
Bytes JpegOf(std::uint8_t marker, int width, int height, const Bytes& sampling,
             std::size_t scanBytes, const Bytes& before = {}) {
  Bytes b = {0xFF, 0xD8};
  Append(b, before);
  const auto n = static_cast<std::uint8_t>(sampling.size());
  // The segment length counts its own two bytes: 8 for the fixed part plus 3 per component, 11 for
  // a grey picture. Height goes before width, each high byte first.
  Append(b, {0xFF, marker, 0, static_cast<std::uint8_t>(8 + 3 * n), 8,
             static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
             static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), n});
  for (std::uint8_t i = 0; i < n; ++i)
    Append(b, {static_cast<std::uint8_t>(i + 1), sampling[i], 0});
  // Again the length includes itself: 6 + 2n, or 8 for one component. With the two bytes of the
  // end marker that makes the 10 bytes of overhead the size cases reckon with, and 14 for three
  // components.
  Append(b, {0xFF, 0xDA, 0, static_cast<std::uint8_t>(6 + 2 * n), n});
  for (std::uint8_t i = 0; i < n; ++i) Append(b, {static_cast<std::uint8_t>(i + 1), 0});
  Append(b, {0, 63, 0});
  // The filler is never 0xFF, so nothing inside the scan can be taken for a marker.
  b.insert(b.end(), scanBytes, 0x5A);
  Append(b, {0xFF, 0xD9});
  return b;
}

// A GIF whose one picture claims width x height, with `dataBytes` bytes of
// LZW data in sub-blocks.
Bytes GifOf(int width, int height, std::size_t dataBytes) {
  // The screen is only 1 x 1 with a two-colour table, so any large size comes from the image
  // descriptor appended next.
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  Append(b,
         {0x2C, 0, 0, 0, 0, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), 0, 2});
  // A sub-block states its length in one byte, so it holds at most 255. For 362 bytes there are
  // blocks of 255 and 107; two length bytes, the terminator and the trailer bring this to the 366
  // that 1000 x 1000 needs, whereas 360 bytes reach only 364.
  while (dataBytes > 0) {
    const std::size_t n = std::min<std::size_t>(dataBytes, 255);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), n, 0x5A);
    dataBytes -= n;
  }
  Append(b, {0, 0x3B});
  return b;
}

// PNG numbers are high byte first, unlike those of Le32: 60000 becomes 00 00 EA 60.
Bytes Be32Of(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// A chunk with a CRC of zeros: only its framing matters here. Sized once
// and filled in place (growing a four-byte vector trips a false bounds
// warning in GCC 12's optimiser).
Bytes PngChunk(const char* type, std::size_t length) {
  // Twelve bytes frame the payload: length, type and CRC, four each. The length field counts the
  // payload alone, and the payload stays zero.
  Bytes b(12 + length, 0);
  for (int i = 0; i < 4; ++i) {
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    b[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(type[i]);
  }
  return b;
}

Bytes PngHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t type) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Append(b, Be32Of(width));
  Append(b, Be32Of(height));
  // Depth and colour type are followed by three zero bytes for compression, filter and interlace,
  // which complete the 13 bytes of the header, and by a CRC of four zeros.
  Append(b, {depth, type, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

TEST(GfxStatedPicture, RefusesWhatTheFileCannotDescribeBeforeAnyDecoding) {
  const std::wstring kOk = L"(no error)";
  const std::wstring kJpegBad = NotValidText(PictureFormat::Jpeg);
  // The sampling byte fixes the block count. At 64 x 64 the single grey component has 8 x 8 = 64
  // blocks; with 0x22 for brightness the two 0x11 components are halved both ways to 32 x 32, 16
  // blocks each, so 96 in total.
  const Bytes grey = {0x11}, yuv420 = {0x22, 0x11, 0x11};
  const Bytes tables = {0xFF, 0xDB, 0, 4, 0, 1, 0xFF, 0xC4, 0, 4, 0, 1};
  Bytes pngPlausible = PngHeader(4096, 4096, 8, 6);  // 64 MiB of rows in 64 KiB of data
  Append(pngPlausible, PngChunk("IDAT", 65536));
  // Four bytes a pixel make 256 MiB of rows, and deflate expands at most about 1032 to 1, so 100
  // bytes yield roughly 100 KB. The plausible file above needs about 1024 to 1, just inside that
  // ratio.
  Bytes pngTiny = PngHeader(8192, 8192, 8, 6);
  Append(pngTiny, PngChunk("IDAT", 100));
  struct Case {
    const char* name;
    PictureFormat format;
    Bytes bytes;
    std::wstring message;
  };
  // A grey 64 x 64 baseline JPEG has 64 blocks: 128 bits, 16 bytes from the
  // scan header on, which itself takes 10 with the end marker.
  const Case cases[] = {
      {"JPEG of 8192 x 8192 in 277 bytes", PictureFormat::Jpeg, JpegOf(0xC0, 8192, 8192, grey, 250),
       kJpegBad},
      {"JPEG with two bits a block", PictureFormat::Jpeg, JpegOf(0xC0, 64, 64, grey, 6), kOk},
      {"JPEG a byte short of two bits a block", PictureFormat::Jpeg, JpegOf(0xC0, 64, 64, grey, 5),
       kJpegBad},
      {"extended sequential JPEG likewise", PictureFormat::Jpeg, JpegOf(0xC1, 64, 64, grey, 5),
       kJpegBad},
      // 64 + 16 + 16 blocks: 24 bytes, 14 of them the scan header and end.
      {"4:2:0 JPEG counts each component's blocks", PictureFormat::Jpeg,
       JpegOf(0xC0, 64, 64, yuv420, 10), kOk},
      {"4:2:0 JPEG a byte short", PictureFormat::Jpeg, JpegOf(0xC0, 64, 64, yuv420, 9), kJpegBad},
      // An odd width leaves the chroma 33 pixels wide: 72 + 20 + 20 blocks, 28 bytes.
      {"4:2:0 JPEG of odd width rounds its chroma up", PictureFormat::Jpeg,
       JpegOf(0xC0, 65, 64, yuv420, 13), kJpegBad},
      // 1024 blocks at one bit: 128 bytes.
      {"progressive JPEG with a bit a block", PictureFormat::Jpeg,
       JpegOf(0xC2, 256, 256, grey, 118), kOk},
      {"progressive JPEG a byte short", PictureFormat::Jpeg, JpegOf(0xC2, 256, 256, grey, 117),
       kJpegBad},
      {"arithmetic coding gives no bound", PictureFormat::Jpeg, JpegOf(0xC9, 8192, 8192, grey, 1),
       kOk},
      {"a stray byte before the frame hides nothing", PictureFormat::Jpeg,
       JpegOf(0xC0, 8192, 8192, grey, 250, {0x00, 0x12}), kJpegBad},
      {"tables ahead of a frame too large to hold", PictureFormat::Jpeg,
       JpegOf(0xC0, 30000, 30000, grey, 250, tables), TooLargeText(30000, 30000)},
      {"GIF of 17993 x 14750 in 69 bytes", PictureFormat::Gif, GifOf(17993, 14750, 36),
       NotValidText(PictureFormat::Gif)},
      {"the same under a version of its own", PictureFormat::Gif,
       [] {
         Bytes b = GifOf(17993, 14750, 36);
         // Makes the version unknown. The check must still judge the size rather than wave the
         // file through because it does not recognise the header.
         b[4] = 'Q';
         return b;
       }(),
       NotValidText(PictureFormat::Gif)},
      // 1000000 pixels at most 342 a bit: 2923 bits, 366 bytes.
      {"GIF whose codes could just hold its pixels", PictureFormat::Gif, GifOf(1000, 1000, 362),
       kOk},
      {"GIF whose codes fall short", PictureFormat::Gif, GifOf(1000, 1000, 360),
       NotValidText(PictureFormat::Gif)},
      {"PNG of 8192 x 8192 in 100 bytes of data", PictureFormat::Png, pngTiny,
       NotValidText(PictureFormat::Png)},
      {"PNG whose data deflate could grow to its rows", PictureFormat::Png, pngPlausible, kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order of checks shows in the text: the 30000 x 30000 JPEG also has too little data, yet
    // it must be reported as too large, so the pixel limit comes before the data estimate.
    EXPECT_EQ(ErrorOf([&] { CheckStatedPicture(c.format, c.bytes); }), c.message);
  }
  EXPECT_EQ(GifOf(17993, 14750, 36).size(), 69u);
}

TEST(GfxTrimmedForDecoder, PngLosesItsTextAndProfilesOnlyPastTheBound) {
  const Bytes head = PngHeader(4, 3, 8, 6), text = PngChunk("tEXt", 100),
              data = PngChunk("IDAT", 40), end = PngChunk("IEND", 0);
  auto png = [&](std::initializer_list<Bytes> middle) {
    Bytes b = head;
    for (const Bytes& m : middle) Append(b, m);
    Append(b, data);
    Append(b, end);
    return b;
  };
  // The profile and the compressed text add up to exactly the bound, which is still allowed. The
  // plain tEXt chunk comes on top and must not count, or this file would be over. An empty result
  // means the bytes can be used as they are.
  const Bytes small =
      png({PngChunk("iCCP", 3000), text, PngChunk("zTXt", kMaxPngMetadataBytes - 3000)});
  EXPECT_FALSE(TrimmedForDecoder(PictureFormat::Png, small));

  const Bytes large =
      png({PngChunk("iCCP", 3000), text, PngChunk("zTXt", 10000), PngChunk("iTXt", 10000)});
  const auto trimmed = TrimmedForDecoder(PictureFormat::Png, large);
  ASSERT_TRUE(trimmed);
  // Past the bound the iCCP, zTXt and iTXt chunks all go, not just enough of them to get under it,
  // while tEXt and the order of the rest stay.
  EXPECT_EQ(*trimmed, png({text}));

  // Whatever follows a chunk that runs past the end goes on as it is.
  Bytes cut = large;
  // This chunk claims 1000 bytes but has two. It is of a type that would otherwise be removed, so
  // its survival shows that the walk stops at a length it cannot follow.
  Append(cut, Be32Of(1000));
  Append(cut, {'z', 'T', 'X', 't', 1, 2});
  Bytes expected = png({text});
  Append(expected, Be32Of(1000));
  Append(expected, {'z', 'T', 'X', 't', 1, 2});
  EXPECT_EQ(TrimmedForDecoder(PictureFormat::Png, cut), expected);
}

TEST(GfxTrimmedForDecoder, GifEndsAfterItsFirstPicture) {
  const Bytes one = GifOf(4, 3, 5);
  EXPECT_FALSE(TrimmedForDecoder(PictureFormat::Gif, one));
  // A second frame with a control block of its own and a local colour table.
  Bytes two(one.begin(), one.end() - 1);
  Append(two, {0x21, 0xF9, 4,    0, 0, 0, 0, 0, 0x2C, 0, 0, 0,    0,    4, 0,
               3,    0,    0x80, 0, 0, 0, 1, 1, 1,    2, 2, 0x5A, 0x5A, 0, 0x3B});
  // The result equals the one-picture file to the byte, so the trailer has to be put back after
  // the first picture's terminator, and the second frame's control block has to go with its frame.
  EXPECT_EQ(TrimmedForDecoder(PictureFormat::Gif, two), one);
  // The first picture with a local colour table of its own: the cut comes
  // after its table and its data, not somewhere inside them.
  Bytes first(one.begin(), one.begin() + 28);  // up to the descriptor's flags
  // The top bit announces the table and the low three bits give its size as 2^(2+1) = 8 colours,
  // hence the 24 bytes that follow.
  first.push_back(0x82);                       // a local table of eight colours
  // Black: a table misread as sub-blocks ends at a zero inside it.
  first.insert(first.end(), 24, 0);
  Append(first, {2, 5, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0});
  Bytes withLocal = first;
  Append(withLocal, {0x2C, 0, 0, 0, 0, 4, 0, 3, 0, 0, 2, 2, 0x5A, 0x5A, 0, 0x3B});
  first.push_back(0x3B);
  EXPECT_EQ(TrimmedForDecoder(PictureFormat::Gif, withLocal), first);
  // A first picture cut short goes to the decoder as it is, to be refused.
  EXPECT_FALSE(TrimmedForDecoder(PictureFormat::Gif, Bytes(two.begin(), two.begin() + 30)));
  // GIF bytes passed as a JPEG are left alone: the format argument selects the trimming, not the
  // content.
  EXPECT_FALSE(TrimmedForDecoder(PictureFormat::Jpeg, two));
}

TEST(GfxTrimmedForDecoder, PngsInsideAnIconLoseTheirTextAndTheDirectoryFollows) {
  const Bytes text = PngChunk("tEXt", 10), data = PngChunk("IDAT", 40), end = PngChunk("IEND", 0);
  auto png = [&](std::initializer_list<Bytes> middle) {
    Bytes b = PngHeader(256, 256, 8, 6);
    for (const Bytes& m : middle) Append(b, m);
    Append(b, data);
    Append(b, end);
    return b;
  };
  const Bytes dib(40, 0x11);  // an older picture of the icon, left as it is
  // The directory: one 16-byte entry per picture, its size and offset last.
  auto icon = [](const std::vector<Bytes>& images) {
    Bytes b = {0, 0, 1, 0, static_cast<std::uint8_t>(images.size()), 0};
    // Offsets count from the start of the file, so the first picture lies after the 6-byte header
    // and all 16-byte entries: at 38 when there are two.
    std::size_t offset = 6 + 16 * images.size();
    for (const Bytes& image : images) {
      Append(b, {0, 0, 0, 0, 1, 0, 32, 0});
      for (std::size_t v : {image.size(), offset})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
      offset += image.size();
    }
    for (const Bytes& image : images) Append(b, image);
    return b;
  };
  const Bytes heavy = png({text, PngChunk("zTXt", kMaxPngMetadataBytes + 1)});
  // Rebuilding the icon from the trimmed PNG gives the directory expected: the first entry's size
  // shrinks by the whole removed chunk, framing included, and the second picture's offset moves
  // down by the same amount.
  EXPECT_EQ(TrimmedForDecoder(PictureFormat::Icon, icon({heavy, dib})), icon({png({text}), dib}));
  EXPECT_FALSE(TrimmedForDecoder(PictureFormat::Icon, icon({png({text}), dib})));
  // A directory that points past the end is the decoder's to refuse.
  Bytes broken = icon({heavy, dib});
  // Bytes 12 to 15 of the second entry hold its offset, low byte first. Setting the lowest and
  // highest gives a value near 2^31, far past the end. The first picture is heavy enough to trim,
  // but the icon must be passed over as a whole.
  broken[6 + 16 + 12] = 0xFF;
  broken[6 + 16 + 15] = 0x7F;
  EXPECT_FALSE(TrimmedForDecoder(PictureFormat::Icon, broken));
}

TEST(GfxBitmap32, AdoptedPixelsGoBackToTheirOwner) {
  static int released = 0;
  // A static is initialised once per process, so the count is reset by hand for runs that repeat
  // the test.
  released = 0;
  Color32 pixels[6] = {kRed, kGreen, kBlue, kBlack, kWhite, kGrey};
  {
    // The pixels are a local array declared before the bitmap, so they outlive it. The callback
    // captures nothing and gets the counter through the owner pointer. Rows are stored top first
    // without gaps, which puts (2, 1) at index 1 * 3 + 2 = 5.
    Bitmap32 b = Bitmap32::Adopt(
        3, 2, pixels, [](void* owner) { ++*static_cast<int*>(owner); }, &released);
    EXPECT_EQ(b.At(2, 1), kGrey);
    b.Set(0, 0, kWhite);
    EXPECT_EQ(pixels[0], kWhite);  // the owner's memory, not a copy
    // A move must hand over the duty to release along with the pixels: nothing is released here,
    // and the emptied source must not release them again when it is destroyed.
    Bitmap32 moved = std::move(b);
    EXPECT_EQ(released, 0);
    moved.SetSize(1, 1);  // new pixels of our own; the owner's go back
    EXPECT_EQ(released, 1);
  }
  // Still one after both objects are gone, so the pixels were given back exactly once, by SetSize
  // and not again by a destructor.
  EXPECT_EQ(released, 1);
  {
    Bitmap32 b = Bitmap32::Adopt(
        3, 2, pixels, [](void* owner) { ++*static_cast<int*>(owner); }, &released);
  }
  // Without a move or a resize it is the destructor that gives the pixels back.
  EXPECT_EQ(released, 2);
}

}  // namespace
}  // namespace veltrane::gfx
