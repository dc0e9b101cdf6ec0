// Readable failure output for bitmap comparisons in the graphics tests.
#pragma once

#include <gtest/gtest.h>

#include <iomanip>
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

}  // namespace veltrane::gfx
