// Anti-aliased polygon filling for the selection handles.
#pragma once

#include <vector>

#include "platform/gfx/bitmap32.h"

namespace veltrane::gfx {

struct FloatPoint {
  float x = 0;
  float y = 0;
};

// Fills the polygon with the even-odd rule, 8 x 8 sub-samples per pixel,
// blending `color` over each pixel with opacity coverage x the colour's alpha.
// Vertices are converted to 16.16 fixed point (x 65536, rounded) first.
// Clipped to the bitmap.
void FillPolygonAA(Bitmap32& dest, const std::vector<FloatPoint>& vertices, Color32 color);

// Blends `color` over `dest` with opacity `coverage255` (0..255) x the colour's alpha.
Color32 BlendOver(Color32 dest, Color32 color, unsigned coverage255);

}  // namespace veltrane::gfx
