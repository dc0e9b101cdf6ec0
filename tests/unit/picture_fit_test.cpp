// The one-step fit of the crop rectangle: the largest rectangle in the
// screen's proportions that lies inside the displayed picture, centred on it.
#include <gtest/gtest.h>

#include "background/picture_file.h"

namespace veltrane::background {
namespace {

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

}  // namespace
}  // namespace veltrane::background
