#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/resample.h"
#include "platform/gfx/stretch.h"
#include "unit/gfx_test_util.h"

namespace veltrane::gfx {
namespace {

using detail::Kernel;

// A value no filtered pixel takes in these tests (the pictures have no pixel
// with this alpha), to see which destination pixels were drawn.
constexpr Color32 kUntouched = 0x01020304u;

Bitmap32 Noise(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bitmap32 b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.Set(x, y, random() | 0x10000000u);
  return b;
}

Bitmap32 Checkerboard(int width, int height) {
  Bitmap32 b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.Set(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  return b;
}

// Weight of source pixel i in destination pixel t, for n source pixels drawn
// over m, straight from the definition: overlap of the footprint when
// shrinking, a tent around the clamped centre when enlarging.
double Weight(double t, double i, double n, double m) {
  if (n > m) {
    const double a = t * n / m, b = (t + 1) * n / m;
    return std::max(0.0, std::min(b, i + 1) - std::max(a, i)) / (b - a);
  }
  const double u = std::clamp((t + 0.5) * n / m - 0.5, 0.0, n - 1);
  return std::max(0.0, 1 - std::abs(u - i));
}

// Channel values in double, -1 where nothing is drawn; the rectangle handling
// as the apply step defines it, the filter as a plain double sum over every
// source pixel.
struct Exact {
  int width, height;
  std::vector<double> v;  // 4 per pixel, in memory byte order
  double At(int x, int y, int c) const {
    return v[(static_cast<std::size_t>(y) * width + x) * 4 + c];
  }
};

Exact Reference(int destW, int destH, IntRect dst, const Bitmap32& source, IntRect src) {
  Exact out{destW, destH, std::vector<double>(static_cast<std::size_t>(destW) * destH * 4, -1)};
  const auto cut = CutAsTheStretchDoes(dst, source, src);
  if (!cut) return out;
  const auto [sl, st, sr, sb, dl, dt, dr, db] = *cut;
  const double n = sr - sl, m = dr - dl, nh = sb - st, mh = db - dt;
  for (int y = std::max(0, int(dt)); y < std::min<double>(destH, db); ++y)
    for (int x = std::max(0, int(dl)); x < std::min<double>(destW, dr); ++x)
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int j = 0; j < nh; ++j)
          for (int i = 0; i < n; ++i) {
            const Color32 p = source.At(int(sl) + i, int(st) + j);
            sum += Weight(x - dl, i, n, m) * Weight(y - dt, j, nh, mh) * ((p >> (8 * c)) & 0xFF);
          }
        out.v[(static_cast<std::size_t>(y) * destW + x) * 4 + c] = sum;
      }
  return out;
}

Bitmap32 Smooth(Kernel kernel, int destW, int destH, IntRect dst, const Bitmap32& source,
                IntRect src) {
  Bitmap32 out(destW, destH, kUntouched);
  detail::StretchSmoothWith(kernel, 1, out, dst, source, src);
  return out;
}

std::vector<Kernel> Kernels() {
  std::vector<Kernel> kernels;
  for (Kernel kernel : {Kernel::Portable, Kernel::Sse2, Kernel::Avx2})
    if (detail::HasKernel(kernel)) kernels.push_back(kernel);
  return kernels;
}

struct Case {
  const char* name;
  int picW, picH;
  IntRect src;
  int destW, destH;
  IntRect dst;
};

// Odd sizes throughout; each way of hanging past the picture; a destination
// partly outside its bitmap.
const Case kCases[] = {
    {"shrink", 37, 23, {0, 0, 37, 23}, 13, 9, {0, 0, 13, 9}},
    {"shrink like a photo to a screen", 50, 40, {0, 0, 50, 40}, 32, 21, {0, 0, 32, 21}},
    {"shrink a lot", 97, 61, {0, 0, 97, 61}, 7, 5, {0, 0, 7, 5}},
    {"shrink very much", 331, 129, {0, 0, 331, 129}, 3, 2, {0, 0, 3, 2}},
    {"enlarge", 7, 5, {0, 0, 7, 5}, 19, 17, {0, 0, 19, 17}},
    {"shrink across and enlarge down", 31, 4, {0, 0, 31, 4}, 10, 11, {0, 0, 10, 11}},
    {"same size", 9, 7, {0, 0, 9, 7}, 9, 7, {0, 0, 9, 7}},
    {"crop inside", 41, 29, {5, 3, 36, 22}, 17, 13, {0, 0, 17, 13}},
    {"past left and top", 25, 17, {-5, -3, 20, 15}, 31, 23, {0, 0, 31, 23}},
    {"past right and bottom", 33, 21, {10, 6, 40, 30}, 19, 15, {0, 0, 19, 15}},
    {"past every edge", 11, 9, {-4, -2, 15, 13}, 23, 19, {0, 0, 23, 19}},
    {"destination partly outside", 29, 19, {0, 0, 29, 19}, 25, 15, {-7, -4, 30, 20}},
    {"source outside the picture", 10, 10, {12, 0, 20, 10}, 9, 9, {0, 0, 9, 9}},
};

class SmoothStretch : public ::testing::TestWithParam<Case> {};

TEST_P(SmoothStretch, MatchesTheExactFilterOnTheNearestStretchsPixels) {
  const Case& c = GetParam();
  const Bitmap32 pic = Noise(c.picW, c.picH, 7);
  const Exact exact = Reference(c.destW, c.destH, c.dst, pic, c.src);
  Bitmap32 nearest(c.destW, c.destH, kUntouched);
  StretchNearest(nearest, c.dst, pic, c.src);
  std::vector<Bitmap32> results;
  for (Kernel kernel : Kernels()) {
    const Bitmap32 out = Smooth(kernel, c.destW, c.destH, c.dst, pic, c.src);
    for (int y = 0; y < c.destH; ++y)
      for (int x = 0; x < c.destW; ++x) {
        const Color32 p = out.At(x, y);
        // Drawn exactly where the nearest stretch draws.
        ASSERT_EQ(p == kUntouched, nearest.At(x, y) == kUntouched) << x << "," << y;
        if (p == kUntouched) continue;
        // Rounded, not truncated: well within the one level allowed.
        for (int ch = 0; ch < 4; ++ch)
          ASSERT_NEAR((p >> (8 * ch)) & 0xFF, exact.At(x, y, ch), 0.6)
              << "pixel " << x << "," << y << " channel " << ch;
      }
    results.push_back(out);
  }
  // The kernels agree to the bit, so the portable one proves the vector ones.
  for (const Bitmap32& r : results) EXPECT_EQ(r, results.front());
}

INSTANTIATE_TEST_SUITE_P(Cases, SmoothStretch, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

TEST(GfxResample, OnePixelCheckerboardComesOutGrey) {
  const Bitmap32 board = Checkerboard(64, 50);
  for (Kernel kernel : Kernels()) {
    // Halved: every destination pixel is two white and two black, 127.5.
    const Bitmap32 half = Smooth(kernel, 32, 25, {0, 0, 32, 25}, board, {0, 0, 64, 50});
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 32; ++x) {
        const Color32 p = half.At(x, y);
        ASSERT_EQ(AlphaOf(p), 255);
        for (std::uint8_t v : {RedOf(p), GreenOf(p), BlueOf(p)})
          ASSERT_TRUE(v == 127 || v == 128) << x << "," << y << ": " << int(v);
      }
    // At a photo-to-screen ratio footprints straddle pixels; still no pixel
    // anywhere near black or white, where nearest sampling puts them all.
    const Bitmap32 odd = Smooth(kernel, 41, 27, {0, 0, 41, 27}, board, {0, 0, 64, 50});
    for (int y = 0; y < 27; ++y)
      for (int x = 0; x < 41; ++x) ASSERT_NEAR(RedOf(odd.At(x, y)), 127.5, 40) << x << "," << y;
  }
}

TEST(GfxResample, FlatColourStaysItselfAtAnyRatio) {
  // Truncation losses that pile up over many taps would show here first.
  for (int ratio : {1, 2, 9, 30, 100, 400})
    for (std::uint8_t v : {0, 1, 127, 254, 255})
      for (Kernel kernel : Kernels()) {
        const Bitmap32 pic(3 * ratio + 1, 2 * ratio + 1, Argb(v, v, v, v));
        const Bitmap32 out =
            Smooth(kernel, 3, 2, {0, 0, 3, 2}, pic, {0, 0, pic.Width(), pic.Height()});
        EXPECT_EQ(out, Bitmap32(3, 2, Argb(v, v, v, v)))
            << "ratio " << ratio << ", value " << int(v);
      }
}

TEST(GfxResample, AlphaIsAveragedOnItsOwn) {
  // Transparent white beside opaque black: colour and alpha each average,
  // with no weighting of the colour by alpha.
  Bitmap32 pic(2, 1);
  pic.Set(0, 0, Argb(0, 255, 255, 255));
  pic.Set(1, 0, Argb(255, 0, 0, 0));
  for (Kernel kernel : Kernels()) {
    const Bitmap32 out = Smooth(kernel, 1, 1, {0, 0, 1, 1}, pic, {0, 0, 2, 1});
    EXPECT_EQ(out.At(0, 0), Argb(128, 128, 128, 128));
  }
}

// Pixels at an address the vector kernels must not count on: a bitmap may be
// a system drawing surface or a block of the 32-bit heap, aligned on 4 or 8
// bytes only.
Bitmap32 PlacedAt(std::vector<Color32>& memory, int byteOffset, int width, int height) {
  memory.assign(static_cast<std::size_t>(width) * height + 8, 0);
  Color32* p = memory.data();
  while (reinterpret_cast<std::uintptr_t>(p) % 16) ++p;
  return Bitmap32::Adopt(
      width, height, p + byteOffset / 4, [](void*) {}, nullptr);
}

TEST(GfxResample, KernelsDrawPixelsAtAnyAddressAsThePortableOneDoes) {
  struct Size {
    int picW, picH, destW, destH;
  };
  // Odd widths leave each kernel a ragged end; the taps per pixel run from
  // one to several, through every unrolled loop.
  const Size sizes[] = {{37, 23, 13, 9}, {7, 5, 19, 17},  {23, 11, 23, 11},
                        {101, 3, 33, 8}, {97, 61, 12, 7}, {45, 29, 31, 20}};
  for (const Size& s : sizes) {
    const Bitmap32 pic = Noise(s.picW, s.picH, 11);
    const IntRect src{0, 0, s.picW, s.picH}, dst{0, 0, s.destW, s.destH};
    const Bitmap32 expected = Smooth(Kernel::Portable, s.destW, s.destH, dst, pic, src);
    for (int offset : {4, 8, 12})
      for (Kernel kernel : Kernels()) {
        std::vector<Color32> sourceMemory, destMemory;
        Bitmap32 source = PlacedAt(sourceMemory, offset, s.picW, s.picH);
        for (int y = 0; y < s.picH; ++y)
          for (int x = 0; x < s.picW; ++x) source.Set(x, y, pic.At(x, y));
        Bitmap32 dest = PlacedAt(destMemory, offset, s.destW, s.destH);
        dest.Fill(kUntouched);
        detail::StretchSmoothWith(kernel, 1, dest, dst, source, src);
        for (int y = 0; y < s.destH; ++y)
          for (int x = 0; x < s.destW; ++x)
            ASSERT_EQ(dest.At(x, y), expected.At(x, y))
                << s.picW << "x" << s.picH << " to " << s.destW << "x" << s.destH << ", kernel "
                << static_cast<int>(kernel) << ", offset " << offset << ", pixel " << x << "," << y;
      }
  }
}

TEST(GfxResample, TwoThreadsDrawWhatOneDraws) {
  // Large enough to be split between threads, with the destination hanging
  // past the bitmap's top left, so the rows split are not the bitmap's own.
  const Bitmap32 pic = Noise(1100, 700, 5);
  const IntRect src{0, 0, 1100, 700}, dst{-3, -5, 797, 451};
  Bitmap32 one(800, 450, kUntouched);
  detail::StretchSmoothWith(Kernel::Portable, 1, one, dst, pic, src);
  for (Kernel kernel : Kernels()) {
    Bitmap32 two(800, 450, kUntouched);
    detail::StretchSmoothWith(kernel, 2, two, dst, pic, src);
    EXPECT_EQ(two, one) << static_cast<int>(kernel);
  }
}

TEST(GfxResample, LargeDestinationFarOffTheBitmapStaysCheap) {
  // A destination billions of pixels wide, almost all clipped away: only the
  // visible part is weighed and drawn.
  const Bitmap32 pic = Noise(8, 8, 3);
  Bitmap32 out(16, 4, kUntouched);
  StretchSmooth(out, {-2000000000, 0, 2000000000, 4}, pic, {0, 0, 8, 8});
  for (int x = 0; x < 16; ++x) EXPECT_NE(out.At(x, 0), kUntouched);
}

}  // namespace
}  // namespace veltrane::gfx
