#include "background/crop.h"

#include "background/geometry.h"

namespace veltrane::background {

ScaleFactors ScaleFactorsFor(const gfx::Bitmap32& picture, const gfx::IntRect& b) {
  // A zero-sized bitmap rectangle (no picture) gives infinite factors, as the
  // division does; the caller has refused an empty picture before.
  return {static_cast<float>(static_cast<double>(picture.Width()) / b.Width()),
          static_cast<float>(static_cast<double>(picture.Height()) / b.Height())};
}

gfx::IntRect SourceRect(const gfx::FloatRect& s, const gfx::IntRect& b, ScaleFactors k) {
  const double sx = k.sx, sy = k.sy;
  return {TruncToInt((static_cast<double>(s.left) - b.left) * sx),
          TruncToInt((static_cast<double>(s.top) - b.top) * sy),
          TruncToInt((static_cast<double>(s.right) - b.left) * sx),
          TruncToInt((static_cast<double>(s.bottom) - b.top) * sy)};
}

gfx::Bitmap32 CropToScreen(const gfx::Bitmap32& picture, const gfx::FloatRect& selection,
                           const gfx::IntRect& bitmapRect, int screenW, int screenH,
                           gfx::Sampling sampling) {
  const ScaleFactors scale = ScaleFactorsFor(picture, bitmapRect);
  gfx::Bitmap32 screen(screenW, screenH, 0);
  gfx::Stretch(sampling, screen, {0, 0, screenW, screenH}, picture,
               SourceRect(selection, bitmapRect, scale));
  return screen;
}

}  // namespace veltrane::background
