// The whole picture fitted on a screen of other proportions, on a soft,
// darkened backdrop of itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "gfx_test_util.h"
#include "platform/gfx/backdrop.h"

namespace veltrane::gfx {
namespace {

struct FitCase {
  int pw, ph, sw, sh;
  IntRect expected;
};

TEST(FitInside, PlacesThePictureWholeAndCentred) {
  const FitCase cases[] = {
      {900, 1200, 1920, 1080, {555, 0, 1365, 1080}},  // portrait: full height
      {3000, 800, 1920, 1080, {0, 284, 1920, 796}},   // panorama: full width
      {1280, 720, 1920, 1080, {0, 0, 1920, 1080}},    // the screen's proportions
      // 1365.33 wide: short by less than a pixel, so it fills the screen.
      {1920, 1080, 1366, 768, {0, 0, 1366, 768}},
      // 1363.2 wide: almost three short, rounded to 1363.
      {1704, 960, 1366, 768, {1, 0, 1364, 768}},
      {4, 3, 9, 3, {2, 0, 6, 3}},              // the spare pixel goes right
      {3, 4, 3, 9, {0, 2, 3, 6}},              // and below
      {10000, 1, 100, 100, {0, 49, 100, 50}},  // never thinner than a pixel
      {0, 100, 100, 100, {}},
      {100, 100, 100, 0, {}},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(FitInside(c.pw, c.ph, c.sw, c.sh), c.expected)
        << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh;
}

// A picture with something to blur: a diagonal colour gradient and a bright
// disc with a hard edge.
Bitmap32 Scene(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x - w * 0.6, dy = y - h * 0.4, r = std::min(w, h) * 0.15;
      const bool disc = dx * dx + dy * dy < r * r;
      b.Set(x, y,
            disc ? Argb(255, 250, 240, 200)
                 : Argb(255, static_cast<std::uint8_t>(40 + 180 * x / w),
                        static_cast<std::uint8_t>(30 + 150 * y / h),
                        static_cast<std::uint8_t>(160 - 100 * (x + y) / (w + h))));
    }
  return b;
}

struct SceneCase {
  const char* name;
  int pw, ph;
  IntRect fit;  // on 1920 x 1080
  Sampling sampling;
};

class WholePicture : public ::testing::TestWithParam<SceneCase> {
 protected:
  static constexpr int kW = 1920, kH = 1080;
};

bool Inside(const IntRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int Channel(Color32 c, int k) { return static_cast<int>((c >> (8 * k)) & 0xFF); }

TEST_P(WholePicture, FitsThePictureUnchangedOnASoftDarkerCopyOfItself) {
  const SceneCase& c = GetParam();
  const Bitmap32 picture = Scene(c.pw, c.ph);
  Bitmap32 screen(kW, kH, 0x12345678u);  // whatever was there goes
  DrawWholePicture(screen, picture, c.sampling);

  // The picture, to the pixel: what a stretch of all of it to the fitted
  // size draws, at the fitted place.
  Bitmap32 fitted(c.fit.Width(), c.fit.Height());
  Stretch(c.sampling, fitted, {0, 0, fitted.Width(), fitted.Height()}, picture, {0, 0, c.pw, c.ph});
  for (int y = 0; y < fitted.Height(); ++y)
    for (int x = 0; x < fitted.Width(); ++x)
      ASSERT_EQ(screen.At(c.fit.left + x, c.fit.top + y), fitted.At(x, y))
          << "at " << x << ", " << y << " of the fitted picture";

  // The backdrop: opaque, continuous, no brighter than the darkened picture
  // anywhere (no ringing), and on average the colour of the part of the
  // picture that, enlarged to cover the screen, lies under it.
  const double scale = std::max(double(kW) / c.pw, double(kH) / c.ph);
  const double offX = (c.pw * scale - kW) / 2, offY = (c.ph * scale - kH) / 2;
  std::array<int, 3> brightest{};
  for (int y = 0; y < c.ph; ++y)
    for (int x = 0; x < c.pw; ++x)
      for (int k = 0; k < 3; ++k)
        brightest[k] = std::max(brightest[k], Channel(picture.At(x, y), k));
  std::array<double, 3> sum{}, expected{};
  long count = 0;
  int steepest = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (Inside(c.fit, x, y)) continue;
      const Color32 p = screen.At(x, y);
      ASSERT_EQ(AlphaOf(p), 255) << x << ", " << y;
      const int px = std::clamp(static_cast<int>((x + 0.5 + offX) / scale), 0, c.pw - 1);
      const int py = std::clamp(static_cast<int>((y + 0.5 + offY) / scale), 0, c.ph - 1);
      for (int k = 0; k < 3; ++k) {
        ASSERT_LE(Channel(p, k), brightest[k] * kBackdropBrightness + 1) << x << ", " << y;
        sum[k] += Channel(p, k);
        expected[k] += Channel(picture.At(px, py), k) * kBackdropBrightness;
        if (x + 1 < kW && !Inside(c.fit, x + 1, y))
          steepest = std::max(steepest, std::abs(Channel(p, k) - Channel(screen.At(x + 1, y), k)));
        if (y + 1 < kH && !Inside(c.fit, x, y + 1))
          steepest = std::max(steepest, std::abs(Channel(p, k) - Channel(screen.At(x, y + 1), k)));
      }
      ++count;
    }
  EXPECT_LE(steepest, 2) << "a step between neighbours of the backdrop";
  for (int k = 0; k < 3 && count > 0; ++k)
    EXPECT_NEAR(sum[k] / count, expected[k] / count, 1) << "channel " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, WholePicture,
    ::testing::Values(
        SceneCase{"PortraitSmooth", 900, 1200, {555, 0, 1365, 1080}, Sampling::Smooth},
        SceneCase{"PortraitNearest", 900, 1200, {555, 0, 1365, 1080}, Sampling::Nearest},
        SceneCase{"PanoramaSmooth", 3000, 800, {0, 284, 1920, 796}, Sampling::Smooth},
        SceneCase{"PanoramaNearest", 3000, 800, {0, 284, 1920, 796}, Sampling::Nearest},
        SceneCase{"ScreensProportions", 1280, 720, {0, 0, 1920, 1080}, Sampling::Smooth}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WholePictureOnScreen, InTheScreensProportionsIsTodaysFullCrop) {
  for (const Sampling sampling : {Sampling::Nearest, Sampling::Smooth}) {
    const Bitmap32 picture = Scene(1280, 720);
    Bitmap32 whole(1920, 1080), crop(1920, 1080);
    DrawWholePicture(whole, picture, sampling);
    Stretch(sampling, crop, {0, 0, 1920, 1080}, picture, {0, 0, 1280, 720});
    EXPECT_EQ(whole, crop);
  }
}

TEST(WholePictureOnScreen, NothingToDrawLeavesTheBitmapAlone) {
  Bitmap32 screen(64, 36, 0xFF102030u);
  const Bitmap32 before = screen;
  DrawWholePicture(screen, Bitmap32(), Sampling::Smooth);
  EXPECT_EQ(screen, before);
  Bitmap32 none;
  DrawWholePicture(none, Scene(40, 30), Sampling::Smooth);
  EXPECT_TRUE(none.Empty());
}

// Tiny screens and pictures thinner than the grid still get a backdrop from
// the pixels there are.
TEST(WholePictureOnScreen, ASliverOfAPictureStillFillsTheScreen) {
  const Bitmap32 picture(1, 400, Argb(255, 200, 100, 50));
  Bitmap32 screen(16, 9, 0);
  DrawWholePicture(screen, picture, Sampling::Smooth);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(AlphaOf(screen.At(x, y)), 255) << x << ", " << y;
}

using detail::Kernel;

// Screens and pictures that put the fitted picture's edges off the vector
// code's four-pixel steps, leave one column or one row beside it, make
// screens narrower than one of its steps, and a cell taller than the 16-bit
// column sums hold.
struct KernelCase {
  int pw, ph, sw, sh;
};
const KernelCase kKernelCases[] = {
    {900, 1200, 1920, 1080}, {3000, 800, 1920, 1080}, {97, 61, 37, 23},
    {61, 97, 37, 23},        {15, 9, 16, 9},          {16, 8, 16, 9},
    {5, 40, 15, 9},          {40, 5, 7, 13},          {2200, 100, 6400, 300},
};

TEST(WholePictureOnScreen, EveryKernelDrawsWhatThePortableCodeDraws) {
  for (const KernelCase& c : kKernelCases)
    for (const Sampling sampling : {Sampling::Nearest, Sampling::Smooth}) {
      const Bitmap32 picture = Scene(c.pw, c.ph);
      Bitmap32 expected(c.sw, c.sh);
      detail::DrawWholePictureWith(Kernel::Portable, expected, picture, sampling);
      for (const Kernel kernel : {Kernel::Sse2, Kernel::Avx2}) {
        if (!detail::HasKernel(kernel)) continue;
        Bitmap32 screen(c.sw, c.sh);
        detail::DrawWholePictureWith(kernel, screen, picture, sampling);
        EXPECT_EQ(screen, expected) << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh
                                    << ", kernel " << static_cast<int>(kernel);
      }
    }
}

// One colour has nothing to blur: the backdrop is that colour darkened, to
// the level, however many pixels each cell adds up.
TEST(WholePictureOnScreen, APictureOfOneColourHasItsDarkenedColourAround) {
  const Color32 colour = Argb(255, 250, 128, 3);
  const Color32 darkened = Argb(255, static_cast<std::uint8_t>(250 * kBackdropBrightness + 0.5),
                                static_cast<std::uint8_t>(128 * kBackdropBrightness + 0.5),
                                static_cast<std::uint8_t>(3 * kBackdropBrightness + 0.5));
  for (const KernelCase& c : kKernelCases)
    for (const Kernel kernel : {Kernel::Portable, Kernel::Sse2}) {
      if (!detail::HasKernel(kernel)) continue;
      const Bitmap32 picture(c.pw, c.ph, colour);
      Bitmap32 screen(c.sw, c.sh);
      detail::DrawWholePictureWith(kernel, screen, picture, Sampling::Nearest);
      const IntRect fit = FitInside(c.pw, c.ph, c.sw, c.sh);
      int wrong = 0;
      for (int y = 0; y < c.sh; ++y)
        for (int x = 0; x < c.sw; ++x)
          if (!Inside(fit, x, y))
            for (int k = 0; k < 4; ++k)
              wrong += std::abs(Channel(screen.At(x, y), k) - Channel(darkened, k)) > 1;
      EXPECT_EQ(wrong, 0) << c.pw << "x" << c.ph << " on " << c.sw << "x" << c.sh << ", kernel "
                          << static_cast<int>(kernel);
    }
}

// A picture that only brightens to the right (or downwards) gives a backdrop
// that never darkens that way: the blur and its enlargement add no ripple of
// their own, not even a level's worth at the nodes they are taken at.
TEST(WholePictureOnScreen, ARampStaysARampInTheBackdrop) {
  struct RampCase {
    int pw, ph;
    bool across;  // brightening to the right, else downwards
  };
  for (const RampCase& c : {RampCase{900, 1200, true}, RampCase{900, 1200, false},
                            RampCase{3000, 800, true}, RampCase{3000, 800, false}}) {
    Bitmap32 picture(c.pw, c.ph);
    for (int y = 0; y < c.ph; ++y)
      for (int x = 0; x < c.pw; ++x) {
        const auto v = static_cast<std::uint8_t>(c.across ? 255 * x / c.pw : 255 * y / c.ph);
        picture.Set(x, y, Argb(255, v, v, v));
      }
    Bitmap32 screen(1920, 1080);
    DrawWholePicture(screen, picture, Sampling::Smooth);
    const IntRect fit = FitInside(c.pw, c.ph, 1920, 1080);
    int darker = 0;
    for (int y = 0; y + !c.across < 1080; ++y)
      for (int x = 0; x + c.across < 1920; ++x) {
        const int nx = x + c.across, ny = y + !c.across;
        if (!Inside(fit, x, y) && !Inside(fit, nx, ny))
          darker += Channel(screen.At(nx, ny), 1) < Channel(screen.At(x, y), 1);
      }
    EXPECT_EQ(darker, 0) << c.pw << "x" << c.ph << (c.across ? " across" : " down");
  }
}

// The glow is centred on the picture: the backdrop of a mirrored picture is
// the mirrored backdrop. The picture is drawn at its own size, so its part of
// the screen mirrors exactly too.
TEST(WholePictureBackdrop, OfAMirroredPictureIsTheMirroredBackdrop) {
  struct Case {
    const char* what;
    int pw, ph;
    bool acrossWidth;  // mirrored left to right; else top to bottom
  } cases[] = {
      {"portrait", 810, 1080, true},
      {"panorama", 1920, 540, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bitmap32 picture = Scene(c.pw, c.ph);
    Bitmap32 mirrored(c.pw, c.ph);
    for (int y = 0; y < c.ph; ++y)
      for (int x = 0; x < c.pw; ++x)
        mirrored.Set(x, y,
                     c.acrossWidth ? picture.At(c.pw - 1 - x, y) : picture.At(x, c.ph - 1 - y));
    Bitmap32 screen(1920, 1080), other(1920, 1080);
    DrawWholePicture(screen, picture, Sampling::Smooth);
    DrawWholePicture(other, mirrored, Sampling::Smooth);
    int worst = 0;
    for (int y = 0; y < 1080; ++y)
      for (int x = 0; x < 1920; ++x) {
        const Color32 a = other.At(x, y);
        const Color32 b = c.acrossWidth ? screen.At(1919 - x, y) : screen.At(x, 1079 - y);
        for (int k = 0; k < 3; ++k)
          worst = std::max(worst, std::abs(Channel(a, k) - Channel(b, k)));
      }
    EXPECT_LE(worst, 2) << "levels apart at worst";
  }
}

}  // namespace
}  // namespace veltrane::gfx
