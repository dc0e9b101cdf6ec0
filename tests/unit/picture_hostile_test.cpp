// Picture files at the edges of what the checks before the decoders allow:
// a chunk that overruns the file, a first GIF frame with a colour table of
// its own, a PNG whose data cannot hold its channels. Each goes through the
// program's own path to the simulated system's decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "background/picture_file.h"
#include "platform/error.h"
#include "platform/gfx/picture.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"

namespace veltrane::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using gfx::PictureFormat;

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

Bytes Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// A chunk whose CRC is zeros: only its framing matters to the checks. Sized
// once and filled in place (growing a four-byte vector trips a false bounds
// warning in GCC 12's optimiser).
Bytes Chunk(const char* type, std::size_t length) {
  Bytes b(12 + length, 0x5A);
  const Bytes size = Be32(static_cast<std::uint32_t>(length));
  std::copy(size.begin(), size.end(), b.begin());
  std::copy(type, type + 4, b.begin() + 4);
  return b;
}

Bytes PngHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t type) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Append(b, Be32(width));
  Append(b, Be32(height));
  Append(b, {depth, type, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

// The picture through the program's own reading path; the error it gives, if any.
struct Outcome {
  std::wstring error;
  bool decoderCalled = false;
  gfx::Bitmap32 picture;
};

Outcome Decode(const std::wstring& path, const Bytes& bytes) {
  headless::Desktop desktop;
  headless::HeadlessOs os(desktop);
  Outcome out;
  try {
    out.picture = background::DecodePicture(os, path, bytes);
  } catch (const Error& e) {
    out.error = e.Message();
  }
  out.decoderCalled = !desktop.LogTexts("DecodePicture(").empty();
  return out;
}

// Past kMaxPngMetadataBytes of text the chunks are walked to take it out. A
// last chunk whose length runs past the end, even by a few bytes, is not
// whole: it goes on as it is, and nothing is read beyond the file.
TEST(HostilePicture, APngChunkThatOverrunsTheFileIsCopiedAsItIs) {
  const Bytes head = PngHeader(4, 3, 8, 6), data = Chunk("IDAT", 40);
  Bytes kept = head;
  Append(kept, data);
  Bytes file = kept;
  Append(file, Chunk("zTXt", gfx::kMaxPngMetadataBytes + 1));
  struct Case {
    const char* type;
    std::size_t overrun;  // bytes the last chunk claims beyond the end
  } cases[] = {{"IDAT", 0}, {"IDAT", 1}, {"IDAT", 4}, {"IDAT", 12},
               {"zTXt", 0}, {"zTXt", 1}, {"zTXt", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.overrun));
    const std::size_t stored = 20;
    Bytes last = Chunk(c.type, stored);
    const Bytes claimed = Be32(static_cast<std::uint32_t>(stored + c.overrun));
    std::copy(claimed.begin(), claimed.end(), last.begin());
    Bytes hostile = file;
    Append(hostile, last);
    Bytes expected = kept;
    // A whole chunk is judged as any other; one cut short goes on untouched.
    if (c.overrun != 0 || std::string(c.type) != "zTXt") Append(expected, last);
    const auto trimmed = gfx::TrimmedForDecoder(PictureFormat::Png, hostile);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(*trimmed, expected);
  }
}

// 2 x 2 pictures coded as red, red / red, blue are in the GIF seed of the
// decoder tests; this is the same code.
const Bytes kLzwRedRedRedBlue = {0x02, 0x02, 0x84, 0x53, 0x00};

// What an image editor writes: every frame with a colour table of its own,
// the file's own one unused. The first frame alone goes to the decoder, its
// table included, and its colours come from that table.
TEST(HostilePicture, AGifWhoseFirstFrameHasItsOwnColourTableLoads) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x81, 0, 0};
  Append(gif, {0x80, 0x80, 0x80, 0x40, 0x40, 0x40, 0xC0, 0xC0, 0xC0, 0x10, 0x10, 0x10});
  for (int frame = 0; frame < 2; ++frame) {
    Append(gif, {0x21, 0xF9, 4, 0, 10, 0, 0, 0});
    Append(gif, {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x81});
    // Blue first: read as a frame's data, its zero green would end it at once.
    Append(gif, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0});
    Append(gif, kLzwRedRedRedBlue);
  }
  gif.push_back(0x3B);
  const Outcome got = Decode(L"C:\\Pictures\\edited.gif", gif);
  ASSERT_EQ(got.error, L"");
  ASSERT_EQ(got.picture.Width(), 2);
  ASSERT_EQ(got.picture.Height(), 2);
  const gfx::Color32 blue = gfx::Argb(255, 0, 0, 255), red = gfx::Argb(255, 255, 0, 0);
  EXPECT_EQ(got.picture.At(0, 0), blue);
  EXPECT_EQ(got.picture.At(1, 0), blue);
  EXPECT_EQ(got.picture.At(0, 1), blue);
  EXPECT_EQ(got.picture.At(1, 1), red);
}

// Deflate grows data at most 1032-fold, so the rows of a PNG, all channels
// of every pixel, need at least their size / 1032 in data. A file short of
// it is refused without a decoder ever committing memory to its picture.
TEST(HostilePicture, APngTooShortForItsChannelsIsRefusedBeforeTheDecoder) {
  struct Case {
    const char* what;
    std::uint8_t type;
    bool refused;
  } cases[] = {
      // 4096 x 4096 in 40 KB of data: one channel needs 16 KB, two 32 KB,
      // three 48 KB and four 64 KB.
      {"grey", 0, false},
      {"grey and alpha", 4, false},
      {"RGB", 2, true},
      {"RGBA", 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes png = PngHeader(4096, 4096, 8, c.type);
    Append(png, Chunk("IDAT", 40 * 1024));
    Append(png, Chunk("IEND", 0));
    const Outcome got = Decode(L"C:\\Pictures\\claims.png", png);
    EXPECT_EQ(got.decoderCalled, !c.refused);
    // The ones let through fail in the decoder instead: their data is noise.
    EXPECT_EQ(got.error, L"C:\\Pictures\\claims.png\n" + gfx::NotValidText(PictureFormat::Png));
  }
}

}  // namespace
}  // namespace veltrane::testing
