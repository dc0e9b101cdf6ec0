// Nearest-neighbour stretch with the exact sampling rules of the apply step,
// and the rectangle plan that the smooth stretch (resample.h) shares with it.
// The apply step and the image view use one or the other as "Smooth" says.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gfx/bitmap32.h"

namespace veltrane::gfx {

// Copies the `src` rectangle of `source` over the `dst` rectangle of `dest`
// as an opaque copy (whole 32-bit values, no blending):
//  1. A source rectangle reaching outside `source` is cut to it, and `dst`
//     shrinks in proportion (ceil on the left/top, floor on the right/bottom,
//     with 32-bit float ratios taken from the uncut rectangles).
//  2. Nothing is drawn when either bitmap is empty or the cut source has no
//     area; `dst` is then clipped to `dest`'s bounds.
//  3. Same size: copied one for one. Otherwise destination column x (counted
//     from dst.left) takes source column trunc(x * kx + src.left) with
//     kx = W_src / W_dst as a 32-bit float; rows likewise.
// Any rectangles are safe: empty, inverted, far outside or larger than the
// bitmaps.
void StretchNearest(Bitmap32& dest, IntRect dst, const Bitmap32& source, IntRect src);

// The rectangle handling every stretch shares (rules 1 and 2 above), so the
// smooth stretch covers exactly the pixels the nearest one does.
struct StretchAxis {
  std::int64_t srcLo, srcHi;  // the source span, cut to the picture
  std::int64_t dstLo, dstHi;  // the destination span it maps onto, before clipping
  int clipLo, clipHi;         // the part of that span inside the destination bitmap
};
struct StretchPlan {
  StretchAxis x, y;
};
// Empty when nothing is to be drawn.
std::optional<StretchPlan> PlanStretch(const Bitmap32& dest, IntRect dst, const Bitmap32& source,
                                       IntRect src);

}  // namespace veltrane::gfx
