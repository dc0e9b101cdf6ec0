// Every rule of the crop rectangle: where it goes on a new picture, after a
// fit or a restore, how large it may be, how a drag step is pushed back
// inside the picture, and which picture pixels it covers.
#include "background/crop_rect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace veltrane::background {
namespace {

void ExpectRect(const gfx::FloatRect& got, const gfx::FloatRect& want, const char* what) {
  EXPECT_FLOAT_EQ(got.left, want.left) << what;
  EXPECT_FLOAT_EQ(got.top, want.top) << what;
  EXPECT_FLOAT_EQ(got.right, want.right) << what;
  EXPECT_FLOAT_EQ(got.bottom, want.bottom) << what;
}

struct PlacementCase {
  const char* what;
  gfx::IntRect bitmap;
  int screenW, screenH;
  gfx::FloatRect initial;
  float maxW, maxH;
};

TEST(CropRect, ANewPictureGetsItAtItsCornerInTheScreensProportionsWithLimits) {
  const PlacementCase cases[] = {
      {"wide picture", {0, 54, 663, 427}, 1920, 1080, {0, 54, 160, 144}, 663, 372.9375f},
      {"other proportions",
       {0, 54, 663, 427},
       1366,
       768,
       {0, 54, 160, 54 + 160.0f * 768 / 1366},
       663,
       static_cast<float>(768.0 / 1366 * 663)},
      // The largest is the fit: never wider or taller than the picture.
      {"tall picture: as wide as the picture",
       {196, 0, 467, 481},
       1920,
       1080,
       {196, 0, 356, 90},
       271,
       152.4375f},
      {"portrait screen", {196, 0, 467, 481}, 1080, 1920, {196, 0, 356, 284.4444f}, 270.5625f, 481},
      {"square: the width leads", {132, 40, 532, 440}, 1920, 1080, {132, 40, 292, 130}, 400, 225},
      {"16:9 picture on a 16:10 screen: as high as the picture",
       {0, 54, 663, 427},
       1920,
       1200,
       {0, 54, 160, 154},
       596.8f,
       373},
      {"no picture", {0, 0, 0, 0}, 1920, 1080, {0, 0, 160, 90}, 0, 0},
      // The largest is narrower than the minimum: it is the first crop too.
      {"smallest picture",
       {252, 208, 412, 272},
       1920,
       1080,
       {252, 208, 365.77778f, 272},
       113.77778f,
       64},
      {"wide picture on a portrait screen",
       {0, 198, 663, 364},
       1080,
       1920,
       {0, 198, 93.375f, 364},
       93.375f,
       166},
  };
  for (const PlacementCase& c : cases) {
    ExpectRect(InitialSelection(c.bitmap, c.screenW, c.screenH), c.initial, c.what);
    const SizeLimits limits = SelectionLimits(c.bitmap, c.screenW, c.screenH);
    EXPECT_FLOAT_EQ(limits.maxWidth, c.maxW) << c.what;
    EXPECT_FLOAT_EQ(limits.maxHeight, c.maxH) << c.what;
    // The smallest is the minimum unless the largest is under it.
    EXPECT_FLOAT_EQ(limits.minWidth, c.maxW > 0 ? std::min<float>(kCropWidth, c.maxW) : kCropWidth)
        << c.what;
    EXPECT_FLOAT_EQ(limits.minHeight,
                    c.maxH > 0 ? std::min<float>(kCropMinHeight, c.maxH) : kCropMinHeight)
        << c.what;
  }
}

struct FitCase {
  gfx::IntRect bitmap;
  int screenW, screenH;
  gfx::FloatRect expected;
};

TEST(FitSelection, LargestCentredRectangleInScreenProportions) {
  const FitCase cases[] = {
      // Wider than the screen: full height, centred horizontally.
      {{0, 100, 663, 300}, 1600, 1000, {171.5f, 100, 491.5f, 300}},
      // Taller than the screen: full width, centred vertically.
      {{10, 0, 330, 481}, 1600, 1000, {10, 140.5f, 330, 340.5f}},
      // Exactly the screen's proportions: the whole picture.
      {{51, 0, 611, 350}, 1600, 1000, {51, 0, 611, 350}},
      // Odd sizes keep the half pixel of the centring.
      {{0, 0, 101, 100}, 1920, 1080, {0, 21.59375f, 101, 78.40625f}},
  };
  for (const FitCase& c : cases) {
    const gfx::FloatRect r = FitSelection(c.bitmap, c.screenW, c.screenH);
    EXPECT_NEAR(r.left, c.expected.left, 1e-3) << c.bitmap.right;
    EXPECT_NEAR(r.top, c.expected.top, 1e-3) << c.bitmap.right;
    EXPECT_NEAR(r.right, c.expected.right, 1e-3) << c.bitmap.right;
    EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-3) << c.bitmap.right;
  }
}

TEST(FitSelection, EmptyPictureOrScreenGivesAnEmptyRectangleAtTheCorner) {
  EXPECT_EQ(FitSelection({0, 0, 0, 0}, 1920, 1080), (gfx::FloatRect{0, 0, 0, 0}));
  EXPECT_EQ(FitSelection({5, 7, 100, 80}, 0, 1080), (gfx::FloatRect{5, 7, 5, 7}));
}

TEST(CropRect, ARestoredOneTakesItsHeightFromTheWidthAndTheScreen) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const struct {
    const char* what;
    int left, top, width, screenW, screenH;
    gfx::FloatRect expected;
  } cases[] = {
      {"wide screen", 0, 20, 400, 1920, 1080, {0, 20, 400, 245}},
      {"other proportions", 0, 20, 400, 1366, 768, {0, 20, 400, 20 + 400 * (768.0f / 1366)}},
      {"portrait screen", 10, 0, 270, 1080, 1920, {10, 0, 280, 480}},
      // Left edge plus width beyond the int range: no wrap to a negative edge.
      {"hand-edited extremes",
       kMax,
       0,
       kMax,
       1920,
       1080,
       {2147483647.0f, 0, 4294967294.0f, kMax * 0.5625f}},
  };
  for (const auto& c : cases)
    ExpectRect(RestoredSelection(c.left, c.top, c.width, c.screenW, c.screenH), c.expected, c.what);
}

// A 1920 x 1080 picture, (0, 54, 663, 427) in the view, on a 1920 x 1200
// screen: the largest crop is 596.8 x 373.
TEST(CropRect, ARestoredOneIsShrunkAboutItsCornerUntilItFitsThenKeptInside) {
  const gfx::IntRect wide{0, 54, 663, 427};
  const struct {
    const char* what;
    gfx::IntRect bitmap;
    int screenW, screenH;
    gfx::FloatRect saved, restored;
  } cases[] = {
      {"fits: unchanged", wide, 1920, 1200, {10, 60, 410, 310}, {10, 60, 410, 310}},
      {"saved as the whole width at 16:9, restored at 16:10",
       wide,
       1920,
       1200,
       {0, 54, 663, 468.375f},
       {0, 54, 596.8f, 427}},
      {"too large and too low: shrunk, then shifted up",
       wide,
       1920,
       1200,
       {20, 100, 683, 514.375f},
       {20, 54, 616.8f, 427}},
      {"its size fits, its place does not",
       wide,
       1920,
       1200,
       {600, 400, 760, 500},
       {503, 327, 663, 427}},
      {"left of and above the picture", wide, 1920, 1200, {-30, 0, 130, 100}, {0, 54, 160, 154}},
      // Of other proportions than the screen's, so each of the two shrinks
      // shows on its own, and the shape is kept.
      {"narrow and too tall: its height shrinks it",
       wide,
       1920,
       1200,
       {10, 60, 110, 560},
       {10, 54, 84.6f, 427}},
      {"flat and too wide: its width shrinks it",
       wide,
       1920,
       1200,
       {0, 100, 746, 200},
       {0, 100, 596.8f, 180}},
      {"still too tall once narrow enough: the height has the last word",
       wide,
       1920,
       1200,
       {0, 54, 1000, 800},
       {0, 54, 500, 427}},
      {"wider than a portrait picture",
       {196, 0, 467, 481},
       1920,
       1080,
       {196, 0, 663, 262.6875f},
       {196, 0, 467, 152.4375f}},
      // Far beyond a float's fraction: it still lands flush inside, fit-sized.
      {"hand-edited extremes",
       wide,
       1920,
       1200,
       {2147483648.0f, -2147483648.0f, 4294967296.0f, -805306368.0f},
       {66.2f, 54, 663, 427}},
      {"no picture: unchanged", {0, 0, 0, 0}, 1920, 1200, {5, 6, 165, 106}, {5, 6, 165, 106}},
  };
  for (const auto& c : cases)
    ExpectRect(FittedRestore(c.saved, c.bitmap, c.screenW, c.screenH), c.restored, c.what);
}

// A 1920 x 1080 picture, (0, 54, 663, 427) in the view, on a 1920 x 1080
// screen: the largest crop is the whole of it.
TEST(CropRect, ARestoredCropIsComputedInDoublesAndOneOfNoSizeIsTheLargestFit) {
  const gfx::IntRect wide{0, 54, 663, 427};
  const gfx::FloatRect largest = FitSelection(wide, 1920, 1080);
  const struct {
    const char* what;
    double left, top, width;
    gfx::FloatRect restored;
  } cases[] = {
      {"an ordinary one", 20, 100, 400, {20, 100, 420, 325}},
      // In floats the top and bottom would both be 2^31: no height.
      {"a top at the end of the int range", 20, 2147483647, 400, {20, 202, 420, 427}},
      {"a top at the other end", 20, -2147483648.0, 400, {20, 54, 420, 279}},
      {"the first start's Width=0", 0, 0, 0, largest},
      {"a negative width", 100, 100, -40, largest},
      {"a width of 1", 100, 100, 1, largest},
      // As a height-led drag leaves it at the minimum height, 56.9 wide,
      // and config.ini keeps it: 56, a shade under the 32 pixels high.
      {"the smallest a drag makes, in whole pixels", 100, 100, 56, {100, 100, 156, 131.5f}},
      {"a shade under that", 100, 100, 54, largest},
  };
  for (const auto& c : cases)
    ExpectRect(RestoredCrop(c.left, c.top, c.width, wide, 1920, 1080), c.restored, c.what);
  // Without a picture there is nothing to fit it to: the edges stay.
  ExpectRect(RestoredCrop(5, 6, 0, {}, 1920, 1080), {5, 6, 5, 6}, "no picture");
}

TEST(CropRect, ATurnedScreenGetsTheSamePartInItsProportions) {
  const gfx::IntRect wide{0, 54, 663, 427}, tall{196, 0, 467, 481};
  const struct {
    const char* what;
    gfx::FloatRect from;
    gfx::IntRect bitmap;
    int screenW, screenH;
    gfx::FloatRect to;
  } cases[] = {
      // The same area about the same centre: 160 x 90 turns to 90 x 160.
      {"turned in place", {100, 100, 260, 190}, wide, 1080, 1920, {135, 65, 225, 225}},
      {"as high as the picture at most",
       {0, 54, 663, 427},
       wide,
       1080,
       1920,
       {226.59375f, 54, 436.40625f, 427}},
      {"pushed inside at the picture's edge",
       {0, 320, 160, 410},
       wide,
       1080,
       1920,
       {35, 267, 125, 427}},
      // 90 x 56.9 would be under both minimums: grown to the lower one.
      {"grown to the smallest",
       {100, 200, 132, 256.888f},
       wide,
       1920,
       1080,
       {87.55556f, 212.44444f, 144.44444f, 244.44444f}},
      {"a portrait picture, to landscape",
       {196, 0, 467, 481},
       tall,
       1920,
       1080,
       {196, 164.28125f, 467, 316.71875f}},
      {"no area: the largest fit",
       {50, 60, 50, 90},
       wide,
       1080,
       1920,
       FitSelection(wide, 1080, 1920)},
  };
  for (const auto& c : cases) {
    const gfx::FloatRect r = ReshapedSelection(c.from, c.bitmap, c.screenW, c.screenH);
    EXPECT_NEAR(r.left, c.to.left, 1e-3) << c.what;
    EXPECT_NEAR(r.top, c.to.top, 1e-3) << c.what;
    EXPECT_NEAR(r.right, c.to.right, 1e-3) << c.what;
    EXPECT_NEAR(r.bottom, c.to.bottom, 1e-3) << c.what;
  }
}

TEST(SelectionClamp, ShiftsWithoutResizing) {
  const gfx::IntRect p{0, 54, 663, 427};
  struct Case {
    gfx::FloatRect in, out;
  } cases[] = {
      {{10, 60, 170, 150}, {10, 60, 170, 150}},
      {{-20.5f, 30, 139.5f, 120}, {0, 54, 160, 144}},
      {{600, 400, 760, 490}, {503, 337, 663, 427}},
      // Wider and taller than p: flush right and bottom, out beyond left and top.
      {{5, 60, 705, 560}, {-37, -73, 663, 427}},
  };
  for (const Case& c : cases) {
    gfx::FloatRect n = c.in;
    ClampToRect(n, p);
    EXPECT_EQ(n, c.out) << c.in.left << "," << c.in.top;
  }
  gfx::FloatRect n{10, 10, 170, 100};
  ClampToRect(n, {});
  EXPECT_EQ(n, (gfx::FloatRect{-160, -90, 0, 0}));
}

struct CropCase {
  const char* what;
  int pictureW, pictureH;  // 0: the factors below instead of the picture's
  background::ScaleFactors factors;
  gfx::IntRect bitmapRect;
  gfx::FloatRect selection;
  gfx::IntRect source;
};

TEST(CropArithmetic, EdgesAreTruncatedTowardZeroFromFloatScaleFactors) {
  const CropCase cases[] = {
      {"truncated, not rounded",
       0,
       0,
       {2, 2},
       {0, 0, 100, 100},
       {10.75f, 0.5f, 20.5f, 30},
       {21, 1, 41, 60}},
      {"toward zero, not down",
       0,
       0,
       {2, 2},
       {0, 0, 100, 100},
       {-0.25f, -0.4f, 20, 10},
       {0, 0, 40, 20}},
      // 1080 / 373 as a 32-bit float times 373 lies just under 1080.
      {"32-bit float factors",
       1920,
       1080,
       {},
       {0, 54, 663, 427},
       {0, 54, 663, 427},
       {0, 0, 1920, 1079}},
      {"3000 wide shown 663 wide",
       3000,
       1688,
       {},
       {0, 54, 663, 427},
       {0, 54, 160, 144},
       {0, 0, 723, 407}},
  };
  for (const CropCase& c : cases) {
    const background::ScaleFactors k =
        c.pictureW
            ? background::ScaleFactorsFor(gfx::Bitmap32(c.pictureW, c.pictureH), c.bitmapRect)
            : c.factors;
    EXPECT_EQ(background::SourceRect(c.selection, c.bitmapRect, k), c.source) << c.what;
  }
}

}  // namespace
}  // namespace veltrane::background
