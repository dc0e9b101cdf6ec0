// The crop rectangle: every rule of where it goes and how large it may be,
// on a new picture, after a fit or a restore, while it is dragged, and how it
// maps onto the picture's own pixels. Coordinates are the image view's client
// coordinates unless a name says otherwise.
#pragma once

#include "platform/gfx/bitmap32.h"

namespace veltrane::background {

// The narrowest crop rectangle. A new one starts this wide, a saved one
// without its width comes back this wide, and a picture narrower than this
// is not worth cropping for a Start Screen. The picture comes first: where
// the largest crop that fits it is narrower (or lower), that one is also the
// smallest, so the crop never reaches past the picture.
inline constexpr int kCropWidth = 160;
// The lowest crop rectangle.
inline constexpr int kCropMinHeight = 32;

// Smallest picture worth cropping.
inline constexpr int kMinPictureWidth = kCropWidth;
inline constexpr int kMinPictureHeight = 64;
bool LargeEnoughToCrop(const gfx::Bitmap32& picture);

// Where the crop rectangle sits before any picture: one pixel under its
// minimum size each way; the first picture load replaces it.
inline constexpr gfx::FloatRect kUnplacedSelection{0, 0, kCropWidth - 1, kCropMinHeight - 1};

// The crop rectangle on a new picture: at its top-left corner, kCropWidth
// wide, in the screen's proportions; the largest that fits when that is
// narrower.
gfx::FloatRect InitialSelection(const gfx::IntRect& bitmapRect, int screenW, int screenH);

// The largest rectangle in the screen's proportions that fits the displayed
// picture, centred on it: the one-step "fit" for a double click and for a
// picture chosen without the user's hand on the crop (the slideshow).
gfx::FloatRect FitSelection(const gfx::IntRect& bitmapRect, int screenW, int screenH);

// The crop rectangle rebuilt from the saved edges: the bottom edge from the
// top, the width and the screen's proportions (a saved height is not used).
gfx::FloatRect RestoredSelection(int left, int top, int width, int screenW, int screenH);

struct SizeLimits {
  float maxWidth = 0;
  float maxHeight = 0;
  float minWidth = kCropWidth;
  float minHeight = kCropMinHeight;
};
// The largest crop rectangle for the displayed picture: the one a fit makes,
// so a drag or a key can never make the crop reach past the picture. The
// smallest is kCropWidth by kCropMinHeight, each lowered to the largest
// where that is smaller; without a picture only those two apply.
SizeLimits SelectionLimits(const gfx::IntRect& bitmapRect, int screenW, int screenH);

// A crop rectangle the user cannot make with these limits: one with no area,
// or narrower than the smallest width and lower than the smallest height.
// `slack` is what the size may lack for a saved one: config.ini keeps whole
// pixels, so a crop at the minimum comes back up to a pixel narrower.
bool SmallerThanTheLimits(double width, double height, const SizeLimits& limits, double slack = 0);

// The crop rectangle restored from config.ini's left edge, top edge and
// width, all in double precision up to the result: the bottom edge from the
// width and the screen's proportions, then placed as FittedRestore places
// it. One too small to be a crop (SmallerThanTheLimits), the "Width=0" of a
// first start among them, counts as no crop: the largest fit takes its
// place, as a double click makes it. Without a picture the edges are kept.
gfx::FloatRect RestoredCrop(double left, double top, double width, const gfx::IntRect& bitmapRect,
                            int screenW, int screenH);

// The crop rectangle after the screen took other proportions: the same part
// of the picture, centred where it was and of the same area, in the new
// proportions, then grown to the smallest or shrunk to the largest crop and
// shifted inside the picture. One with no area becomes the largest fit.
gfx::FloatRect ReshapedSelection(const gfx::FloatRect& r, const gfx::IntRect& bitmapRect,
                                 int screenW, int screenH);

// Screens taller than wide; a square one counts as landscape.
inline bool IsPortrait(int screenW, int screenH) { return screenH > screenW; }
// Whether two screens have exactly the same proportions.
inline bool SameProportions(int w1, int h1, int w2, int h2) {
  return static_cast<long long>(w1) * h2 == static_cast<long long>(w2) * h1;
}

// A restored crop rectangle placed on the displayed picture: one larger than
// the largest fit (saved for a screen of other proportions, or a larger
// picture) is shrunk about its top-left corner until it fits, and the result
// is shifted inside the picture. One that fits keeps its size.
gfx::FloatRect FittedRestore(const gfx::FloatRect& r, const gfx::IntRect& bitmapRect, int screenW,
                             int screenH);

// Shifts `n`, never resizing it, so that it lies inside `p` wherever it fits;
// when it is wider (taller) than `p` it ends flush with p's right (bottom)
// edge and sticks out beyond the left (top).
void ClampToRect(gfx::FloatRect& n, const gfx::IntRect& p);

struct ScaleFactors {
  float sx = 0;  // picture pixels per displayed pixel, stored as 32-bit floats
  float sy = 0;
};
ScaleFactors ScaleFactorsFor(const gfx::Bitmap32& picture, const gfx::IntRect& bitmapRect);

// The crop rectangle in picture pixels: each edge's offset from the bitmap
// rectangle times its scale factor, truncated toward zero.
gfx::IntRect SourceRect(const gfx::FloatRect& selection, const gfx::IntRect& bitmapRect,
                        ScaleFactors scale);

}  // namespace veltrane::background
