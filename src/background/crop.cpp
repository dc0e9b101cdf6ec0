/*
 * Carries the crop from view coordinates through picture pixels onto a new screen-sized bitmap, or
 * draws the whole picture into one instead.
 */
#include "background/crop.h"

#include "platform/gfx/backdrop.h"

namespace veltrane::background {

gfx::Bitmap32 CropToScreen(const gfx::Bitmap32& picture, const gfx::FloatRect& selection,
                           const gfx::IntRect& bitmapRect, int screenW, int screenH,
                           gfx::Sampling sampling) {
  // A picture 1600 pixels wide shown 400 wide gives sx = 4, so a selection edge 100 right of
  // bitmapRect.left reads from picture column 400.
  const ScaleFactors scale = ScaleFactorsFor(picture, bitmapRect);
  gfx::Bitmap32 screen(screenW, screenH, 0);
  gfx::Stretch(sampling, screen, {0, 0, screenW, screenH}, picture,
               SourceRect(selection, bitmapRect, scale));
  return screen;
}

gfx::Bitmap32 WholePictureToScreen(const gfx::Bitmap32& picture, int screenW, int screenH,
                                   gfx::Sampling sampling) {
  gfx::Bitmap32 screen(screenW, screenH, 0);
  gfx::DrawWholePicture(screen, picture, sampling);
  return screen;
}

}  // namespace veltrane::background
