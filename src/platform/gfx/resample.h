// A smooth stretch for photographs: where the nearest stretch drops pixels
// and shows stairs and moire, this one averages them.
#pragma once

#include "platform/gfx/bitmap32.h"

namespace veltrane::gfx {

// Covers exactly the destination pixels StretchNearest covers, from the same
// source rectangle cut the same way, and leaves every other pixel alone. Per
// axis, a destination pixel is
//  - when the source span is longer: the area average of the source pixels
//    its footprint [t * n / m, (t + 1) * n / m) covers, partial pixels
//    weighted by the part covered;
//  - when it is shorter: the linear blend of the two source pixels around
//    its centre's position (t + 0.5) * n / m - 0.5, the edge pixel repeated
//    outside the span;
//  - when they are equal: the source pixel itself.
// (t counts destination pixels from the cut span's start, n and m are the
// cut source and destination lengths.) The two axes combine as a product.
// Each of the four channels, alpha included, is filtered on its own and
// rounded to the nearest value.
void StretchSmooth(Bitmap32& dest, IntRect dst, const Bitmap32& source, IntRect src);

enum class Sampling { Nearest, Smooth };
void Stretch(Sampling sampling, Bitmap32& dest, IntRect dst, const Bitmap32& source, IntRect src);

namespace detail {
// Every kernel gives identical pixels. The vector ones are chosen at run time
// where the processor has them; tests run each one it has.
enum class Kernel { Portable, Sse2, Avx2 };
bool HasKernel(Kernel kernel);
Kernel FastestKernel();
// A kernel the processor lacks falls back to the portable one. Up to
// `threads` threads share the rows, and only of a stretch large enough to pay.
void StretchSmoothWith(Kernel kernel, int threads, Bitmap32& dest, IntRect dst,
                       const Bitmap32& source, IntRect src);
}  // namespace detail

}  // namespace veltrane::gfx
