/*
 * Checks StretchNearest pixel by pixel, using pictures whose colours encode their own coordinates.
 * Stretched runs the real code and Reference computes the same picture with a slow, direct loop;
 * both start from the same background, so whole bitmaps can be compared, undrawn pixels included.
 * Fixed cases and random rectangles go through that comparison, while the other tests state
 * expected columns by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/gfx/stretch.h"
#include "unit/gfx_test_util.h"

namespace veltrane::gfx {
namespace {

// Numbered pixels have bit 31 set, so none of them can equal this value and an undrawn pixel stays
// distinguishable from a copied one.
constexpr Color32 kBackground = 0;

// Every source pixel names its own position, alpha included, so a destination
// pixel tells which source pixel it came from.
Bitmap32 Numbered(int width, int height) {
  // Column 5 of row 3 becomes 0x80030005. The packing holds for widths up to 65536 and heights up
  // to 32768; beyond that, coordinates would run into each other or into the top bit.
  Bitmap32 b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.Set(x, y, 0x80000000u | (static_cast<Color32>(y) << 16) | static_cast<Color32>(x));
  return b;
}
int SourceX(Color32 c) { return static_cast<int>(c & 0xFFFF); }
// The mask drops the marker in bit 31: 0x80030005 shifted right is 0x8003, and masking leaves row
// 3.
int SourceY(Color32 c) { return static_cast<int>((c >> 16) & 0x7FFF); }

// The sampling rules written as one plain loop over destination pixels: no
// tables, no row reuse, no special case for equal sizes.
Bitmap32 Reference(int destW, int destH, IntRect dst, const Bitmap32& source, IntRect src) {
  Bitmap32 out(destW, destH, kBackground);
  if (source.Empty() || out.Empty()) return out;
  const auto cut = CutAsTheStretchDoes(dst, source, src);
  if (!cut) return out;
  const auto [sl, st, sr, sb, dl, dt, dr, db] = *cut;
  // The ratio is rounded to a 32-bit float and only then widened for the multiplication. Keeping
  // it in double could land on the other side of a whole number and choose a neighbouring source
  // pixel.
  const float kx = static_cast<float>((sr - sl) / (dr - dl));
  const float ky = static_cast<float>((sb - st) / (db - dt));
  for (int y = 0; y < destH; ++y) {
    if (y < dt || y >= db) continue;
    for (int x = 0; x < destW; ++x) {
      if (x < dl || x >= dr) continue;
      // Offsets count from the cut rectangle's origin, not from the bitmap's edge, and no half
      // pixel is added. With dl = -3, kx = 0.5 and sl = 0, column 0 gives 1.5 and so source column
      // 1.
      const double col = std::trunc((x - dl) * double{kx} + sl);
      const double row = std::trunc((y - dt) * double{ky} + st);
      out.Set(x, y, source.At(static_cast<int>(col), static_cast<int>(row)));
    }
  }
  return out;
}

Bitmap32 Stretched(int destW, int destH, IntRect dst, const Bitmap32& source, IntRect src) {
  Bitmap32 out(destW, destH, kBackground);
  StretchNearest(out, dst, source, src);
  return out;
}

TEST(GfxStretch, HalfWidthSourceDoublesEachColumn) {
  const Bitmap32 pic = Numbered(960, 4);
  const Bitmap32 out = Stretched(1920, 2, {0, 0, 1920, 2}, pic, {0, 0, 960, 1});
  const int expected[] = {0, 0, 1, 1, 2, 2};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(SourceX(out.At(x, 0)), expected[x]) << "column " << x;
  // The last column is 1919 * 0.5 = 959.5, truncated to 959, so sampling must not step past the
  // picture's final column.
  EXPECT_EQ(SourceX(out.At(1919, 1)), 959);
}

TEST(GfxStretch, SourcePastRightEdgeLeavesProportionalStripe) {
  // 10 source columns past the edge at rx = 2 leave 20 destination columns.
  const Bitmap32 pic = Numbered(100, 10);
  const Bitmap32 out = Stretched(220, 20, {0, 0, 220, 20}, pic, {0, 0, 110, 10});
  for (int y = 0; y < 20; ++y) {
    for (int x = 200; x < 220; ++x) ASSERT_EQ(out.At(x, y), kBackground) << x << "," << y;
    EXPECT_EQ(SourceX(out.At(199, y)), 99);
    EXPECT_EQ(SourceX(out.At(0, y)), 0);
  }
}

TEST(GfxStretch, EqualSizeCopiesPixelForPixelWithAlpha) {
  Bitmap32 pic = Numbered(40, 30);
  pic.Set(7, 5, 0x00123456);  // transparent pixels are copied, not blended
  const Bitmap32 out = Stretched(40, 30, {0, 0, 40, 30}, pic, {0, 0, 40, 30});
  EXPECT_EQ(out, pic);
}

TEST(GfxStretch, FastPathMatchesPlainLoop) {
  struct Case {
    const char* name;
    int picW, picH, destW, destH;
    IntRect dst, src;
  };
  // These cover each way a rectangle can be cut, clipped, empty or inverted. For "source left/top
  // outside", 37 source columns fill 50, so the 7 missing ones cover 7 * 50 / 37 = 9.46 columns,
  // rounded up, and drawing starts at column 10. In the INT_MIN to INT_MAX cases the width is
  // 4294967295, which does not fit an int.
  const Case cases[] = {
      {"downscale", 97, 61, 40, 30, {0, 0, 40, 30}, {0, 0, 97, 61}},
      {"upscale", 13, 7, 50, 41, {0, 0, 50, 41}, {2, 1, 12, 6}},
      {"odd ratio", 33, 33, 50, 50, {3, 4, 47, 45}, {5, 7, 28, 30}},
      {"equal size offset", 30, 20, 30, 20, {4, 3, 20, 14}, {10, 5, 26, 16}},
      {"equal width only", 30, 20, 30, 40, {0, 0, 30, 40}, {0, 0, 30, 20}},
      {"equal height only", 30, 20, 60, 20, {0, 0, 60, 20}, {0, 0, 30, 20}},
      {"source left/top outside", 40, 30, 50, 50, {0, 0, 50, 50}, {-7, -3, 30, 25}},
      {"source beyond right/bottom", 40, 30, 50, 50, {0, 0, 50, 50}, {10, 10, 55, 41}},
      {"source around picture", 20, 20, 64, 48, {0, 0, 64, 48}, {-5, -9, 31, 27}},
      {"dst clipped left/top", 40, 30, 50, 40, {-17, -11, 45, 33}, {3, 2, 37, 29}},
      {"dst clipped right/bottom", 40, 30, 50, 40, {20, 15, 90, 70}, {0, 0, 40, 30}},
      {"dst larger than dest", 25, 25, 30, 30, {-100, -50, 130, 90}, {0, 0, 25, 25}},
      {"cut and clipped", 30, 30, 40, 40, {-20, -20, 60, 60}, {-10, -10, 45, 45}},
      {"huge destination", 64, 64, 32, 32, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 64, 64}},
      {"huge source", 64, 64, 32, 32, {0, 0, 32, 32}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"dst near INT_MAX", 10, 10, 20, 20, {INT_MAX - 5, 0, INT_MAX, 20}, {0, 0, 10, 10}},
      {"dst far outside", 10, 10, 20, 20, {1000, 1000, 2000, 2000}, {0, 0, 10, 10}},
      {"src far outside", 10, 10, 20, 20, {0, 0, 20, 20}, {-100, -100, -50, -50}},
      {"inverted dst", 10, 10, 20, 20, {15, 0, 5, 20}, {0, 0, 10, 10}},
      {"inverted src", 10, 10, 20, 20, {0, 0, 20, 20}, {0, 8, 10, 2}},
      {"empty src", 10, 10, 20, 20, {0, 0, 20, 20}, {3, 3, 3, 9}},
      {"empty dest bitmap", 10, 10, 0, 0, {0, 0, 20, 20}, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap32 pic = Numbered(c.picW, c.picH);
    EXPECT_EQ(Stretched(c.destW, c.destH, c.dst, pic, c.src),
              Reference(c.destW, c.destH, c.dst, pic, c.src));
  }
}

TEST(GfxStretch, RandomRectanglesMatchPlainLoop) {
  // The fixed seed repeats the same rectangles from run to run with a given standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(20240601);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 2000; ++i) {
    const Bitmap32 pic = Numbered(pick(1, 24), pick(1, 24));
    const int destW = pick(1, 32), destH = pick(1, 32);
    // Left may exceed right and top may exceed bottom, so inverted and empty rectangles turn up
    // alongside ones that hang outside the bitmap.
    const IntRect dst{pick(-40, 40), pick(-40, 40), pick(-40, 80), pick(-40, 80)};
    const IntRect src{pick(-30, 30), pick(-30, 30), pick(-30, 60), pick(-30, 60)};
    ASSERT_EQ(Stretched(destW, destH, dst, pic, src), Reference(destW, destH, dst, pic, src))
        << "dst " << dst.left << "," << dst.top << "," << dst.right << "," << dst.bottom << " src "
        << src.left << "," << src.top << "," << src.right << "," << src.bottom;
  }
}

TEST(GfxStretch, ClippingKeepsTheUnclippedSampling) {
  // Columns of a 2x upscale starting at -3: destination column 0 is offset 3
  // from the rectangle's origin and must show source column 1, not 0.
  const Bitmap32 pic = Numbered(10, 10);
  const Bitmap32 out = Stretched(10, 10, {-3, -3, 17, 17}, pic, {0, 0, 10, 10});
  EXPECT_EQ(SourceX(out.At(0, 0)), 1);
  EXPECT_EQ(SourceY(out.At(0, 0)), 1);
  EXPECT_EQ(SourceX(out.At(1, 0)), 2);
}

TEST(GfxStretch, EmptySourceBitmapDrawsNothing) {
  // A non-zero fill shows any write at all, even one that stores zero.
  Bitmap32 out(8, 8, 0xFF00FF00u);
  StretchNearest(out, {0, 0, 8, 8}, Bitmap32(), {0, 0, 8, 8});
  EXPECT_EQ(out, Bitmap32(8, 8, 0xFF00FF00u));
}

}  // namespace
}  // namespace veltrane::gfx
