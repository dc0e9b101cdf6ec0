// Readable failure output for bitmap comparisons in the graphics tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <optional>
#include <ostream>

#include "platform/gfx/bitmap32.h"

namespace veltrane::gfx {

// Small bitmaps print in full; larger ones only by size, since a mismatch
// is then best found with a per-pixel assertion.
inline void PrintTo(const Bitmap32& b, std::ostream* os) {
  *os << b.Width() << "x" << b.Height();
  if (b.Width() * b.Height() > 64) return;
  *os << " {" << std::hex << std::setfill('0');
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) *os << (x || y ? " " : "") << std::setw(8) << b.At(x, y);
  *os << "}" << std::dec;
}

// The rectangles of a stretch after its cutting rule, written plainly for the
// test references: a source hanging outside the picture is cut to it, and the
// destination loses the pixels that part would have covered, rounded inward
// with the 32-bit float ratio. Nothing when no area is left on either side.
struct PlainCut {
  double sl, st, sr, sb;  // source
  double dl, dt, dr, db;  // destination
};
inline std::optional<PlainCut> CutAsTheStretchDoes(IntRect dst, const Bitmap32& source,
                                                   IntRect src) {
  PlainCut c{double(src.left), double(src.top), double(src.right), double(src.bottom),
             double(dst.left), double(dst.top), double(dst.right), double(dst.bottom)};
  const auto empty = [&] {
    return c.sr - c.sl <= 0 || c.sb - c.st <= 0 || c.dr - c.dl <= 0 || c.db - c.dt <= 0;
  };
  if (empty()) return std::nullopt;
  const double pw = source.Width(), ph = source.Height();
  if (c.sl < 0 || c.st < 0 || c.sr > pw || c.sb > ph) {
    const float rx = static_cast<float>((c.dr - c.dl) / (c.sr - c.sl));
    const float ry = static_cast<float>((c.db - c.dt) / (c.sb - c.st));
    if (c.sl < 0) c.dl += std::ceil(-c.sl * rx), c.sl = 0;
    if (c.st < 0) c.dt += std::ceil(-c.st * ry), c.st = 0;
    if (c.sr > pw) c.dr -= std::floor((c.sr - pw) * rx), c.sr = pw;
    if (c.sb > ph) c.db -= std::floor((c.sb - ph) * ry), c.sb = ph;
  }
  if (empty()) return std::nullopt;
  return c;
}

}  // namespace veltrane::gfx
