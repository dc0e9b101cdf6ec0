// Turning the crop rectangle over the displayed picture into the screen-sized
// picture pushed behind the Start Screen.
#pragma once

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/resample.h"

namespace veltrane::background {

struct ScaleFactors {
  float sx = 0;  // picture pixels per displayed pixel, stored as 32-bit floats
  float sy = 0;
};
ScaleFactors ScaleFactorsFor(const gfx::Bitmap32& picture, const gfx::IntRect& bitmapRect);

// The selection in picture pixels: each edge's offset from the bitmap
// rectangle times its scale factor, truncated toward zero.
gfx::IntRect SourceRect(const gfx::FloatRect& selection, const gfx::IntRect& bitmapRect,
                        ScaleFactors scale);

// A new screen-sized picture, zero wherever the crop does not reach, with the
// crop stretched over it; smooth sampling changes how pixels are sampled,
// never which ones are drawn.
gfx::Bitmap32 CropToScreen(const gfx::Bitmap32& picture, const gfx::FloatRect& selection,
                           const gfx::IntRect& bitmapRect, int screenW, int screenH,
                           gfx::Sampling sampling = gfx::Sampling::Nearest);

}  // namespace veltrane::background
