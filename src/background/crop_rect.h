// The crop rectangle: every rule of where it goes and how large it may be,
// on a new picture, after a fit or a restore, while it is dragged, and how it
// maps onto the picture's own pixels. Coordinates are the image view's client
// coordinates unless a name says otherwise.
#pragma once

#include "platform/gfx/bitmap32.h"

namespace veltrane::background {

// The narrowest crop rectangle. A new one starts this wide, a saved one
// without its width comes back this wide, and a picture narrower than this
// is not worth cropping for a Start Screen.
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
// wide, in the screen's proportions.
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
};
// The largest crop rectangle for the displayed picture: the one a fit makes,
// so a drag or a key can never make the crop reach past the picture.
SizeLimits SelectionLimits(const gfx::IntRect& bitmapRect, int screenW, int screenH);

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
