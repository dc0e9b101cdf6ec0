// Turning the crop rectangle over the displayed picture into the screen-sized
// picture pushed behind the Start Screen.
#pragma once

#include "background/crop_rect.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/resample.h"

namespace veltrane::background {

// A new screen-sized picture, zero wherever the crop does not reach, with the
// crop stretched over it; smooth sampling changes how pixels are sampled,
// never which ones are drawn.
gfx::Bitmap32 CropToScreen(const gfx::Bitmap32& picture, const gfx::FloatRect& selection,
                           const gfx::IntRect& bitmapRect, int screenW, int screenH,
                           gfx::Sampling sampling = gfx::Sampling::Nearest);

// The whole picture instead of a crop: fitted inside a new screen-sized
// picture on a soft backdrop of itself (gfx::DrawWholePicture).
gfx::Bitmap32 WholePictureToScreen(const gfx::Bitmap32& picture, int screenW, int screenH,
                                   gfx::Sampling sampling);

}  // namespace veltrane::background
