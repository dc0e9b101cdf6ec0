/*
 * Fills polygons into small opaque bitmaps and checks chosen pixels, or the whole bitmap, against
 * exact colours. Rect and Disc build the vertex lists that FillPolygonAA draws, while BlendOver is
 * first checked alone and then supplies the expected value for a partly covered edge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/polygon.h"
#include "unit/gfx_test_util.h"

namespace veltrane::gfx {
namespace {

constexpr Color32 kPaper = 0xFF102030u;
constexpr Color32 kBlue = 0xFF3165B9u;

std::vector<FloatPoint> Rect(float l, float t, float r, float b) {
  return {{l, t}, {r, t}, {r, b}, {l, b}};
}

// A regular polygon laid out the way the selection handles are: each vertex
// rounded to a 32-bit float before the fill converts it.
std::vector<FloatPoint> Disc(int cx, int cy, int radius, int n) {
  std::vector<FloatPoint> v;
  for (int i = 0; i < n; ++i) {
    // The first vertex lies at angle 0, on the right. With n = 16, i = 4 gives a quarter turn and
    // the vertex (cx, cy + radius), which is below the centre because y grows downwards.
    const double a = 2 * std::numbers::pi * i / n;
    v.push_back({static_cast<float>(cx + radius * std::cos(a)),
                 static_cast<float>(cy + radius * std::sin(a))});
  }
  return v;
}

TEST(GfxBlendOver, Table) {
  struct Case {
    const char* name;
    Color32 dest, color;
    unsigned coverage;
    Color32 expected;
  };
  // Each channel is mixed by alpha times coverage. In the half-alpha row, blue at alpha 128 over
  // red leaves 255 - 128 = 127 (0x7F) of red and adds 128 (0x80) of blue.
  const Case cases[] = {
      {"opaque colour, full coverage", kPaper, kBlue, 255, kBlue},
      {"no coverage", kPaper, kBlue, 0, kPaper},
      {"transparent colour", kPaper, 0x00FFFFFFu, 255, kPaper},
      {"half coverage over opaque", 0xFF000000u, 0xFFFFFFFFu, 128, 0xFF808080u},
      {"half-alpha colour over opaque", 0xFFFF0000u, 0x800000FFu, 255, 0xFF7F0080u},
      {"over transparent keeps colour", 0x00000000u, 0x80FF8040u, 255, 0x80FF8040u},
      {"coverage above 255 saturates", kPaper, kBlue, 1000, kBlue},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendOver(c.dest, c.color, c.coverage), c.expected) << c.name;
}

TEST(GfxFillPolygon, CoversInteriorExactlyAndEdgesPartially) {
  Bitmap32 b(10, 10, kPaper);
  FillPolygonAA(b, Rect(2.5f, 2.0f, 8.0f, 8.0f), kBlue);
  EXPECT_EQ(b.At(5, 5), kBlue);
  EXPECT_EQ(b.At(7, 7), kBlue);
  EXPECT_EQ(b.At(8, 5), kPaper);  // right edge is exclusive
  EXPECT_EQ(b.At(1, 5), kPaper);
  EXPECT_EQ(b.At(5, 1), kPaper);
  // Column 2 is half inside: 32 of 64 samples, opacity 128.
  EXPECT_EQ(b.At(2, 5), BlendOver(kPaper, kBlue, 128));
}

TEST(GfxFillPolygon, TransparentColourLeavesBufferUnchanged) {
  Bitmap32 b(20, 20, kPaper);
  FillPolygonAA(b, Disc(10, 10, 6, 16), 0x00000000u);
  EXPECT_EQ(b, Bitmap32(20, 20, kPaper));
}

TEST(GfxFillPolygon, HandleDiscIsSymmetricWithSolidCentre) {
  constexpr int kC = 10;
  Bitmap32 b(2 * kC, 2 * kC, kPaper);
  FillPolygonAA(b, Disc(kC, kC, 5, 16), kBlue);
  EXPECT_EQ(b.At(kC, kC), kBlue);
  EXPECT_EQ(b.At(kC - 1, kC - 1), kBlue);
  EXPECT_EQ(b.At(kC + 5, kC), kPaper);  // right of the rightmost vertex
  // The corner of this pixel nearest the centre is 4 * sqrt(2), about 5.66, away, beyond the
  // radius of 5, so no sample may touch it.
  EXPECT_EQ(b.At(kC + 4, kC + 4), kPaper);
  EXPECT_NE(b.At(kC + 4, kC), kPaper);
  // The disc is centred on a pixel corner, so pixel kC + k mirrors kC - 1 - k.
  for (int y = 0; y < 2 * kC; ++y)
    for (int x = 0; x < 2 * kC; ++x) {
      ASSERT_EQ(b.At(x, y), b.At(2 * kC - 1 - x, y)) << x << "," << y;
      ASSERT_EQ(b.At(x, y), b.At(x, 2 * kC - 1 - y)) << x << "," << y;
      ASSERT_EQ(b.At(x, y), b.At(y, x)) << x << "," << y;
    }
}

TEST(GfxFillPolygon, EvenOddLeavesDoublyCoveredCentreOpen) {
  // A pentagram: its inner pentagon is crossed twice from outside.
  Bitmap32 b(40, 40, kPaper);
  std::vector<FloatPoint> star;
  for (int i = 0; i < 5; ++i) {
    // Steps of 144 degrees join every second point of a regular pentagon, which makes the outline
    // cross itself. The first point is the top one, (20, 2).
    const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    star.push_back(
        {static_cast<float>(20 + 18 * std::cos(a)), static_cast<float>(20 + 18 * std::sin(a))});
  }
  FillPolygonAA(b, star, kBlue);
  EXPECT_EQ(b.At(20, 20), kPaper);
  EXPECT_EQ(b.At(20, 6), kBlue);  // inside the top point
}

TEST(GfxFillPolygon, ClipsToBitmap) {
  Bitmap32 b(10, 10, kPaper);
  FillPolygonAA(b, Rect(-1e6f, -50.0f, 4.0f, 3.0f), kBlue);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(b.At(x, y), x < 4 && y < 3 ? kBlue : kPaper) << x << "," << y;

  Bitmap32 far(10, 10, kPaper);
  // The corners are swapped, so the fill must not depend on vertex order. The width of 6e38 also
  // exceeds the largest float, about 3.4e38.
  FillPolygonAA(far, Rect(3e38f, 3e38f, -3e38f, -3e38f), kBlue);
  EXPECT_EQ(far, Bitmap32(10, 10, kBlue));
  // One NaN coordinate makes the whole polygon draw nothing. Filling with kPaper over blue would
  // expose any pixel written.
  FillPolygonAA(far, {{0, 0}, {NAN, 5}, {5, 5}}, kPaper);
  EXPECT_EQ(far, Bitmap32(10, 10, kBlue));
}

}  // namespace
}  // namespace veltrane::gfx
