// Any rectangles and sizes the apply step or the view can hand the smooth
// stretch: it must draw exactly the pixels the nearest stretch draws, and
// all of its kernels must agree to the bit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/resample.h"
#include "platform/gfx/stretch.h"

namespace {

using veltrane::gfx::Bitmap32;
using veltrane::gfx::IntRect;

// No pixel of the test picture can equal this value, which lacks the bit 28 that each of them has
// set. A destination pixel still holding it counts as not drawn.
constexpr std::uint32_t kUntouched = 0x01020304u;

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  // Takes up to four bytes. A short tail leaves the missing bytes zero, and an exhausted input
  // keeps giving 0, so any input yields a full set of arguments.
  std::int32_t Int() {
    std::uint32_t v = 0;
    const std::size_t n = size < 4 ? size : 4;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return static_cast<std::int32_t>(v);
  }
  // The unsigned cast keeps the remainder from going negative: -1 becomes 4294967295, which modulo
  // 48 is 15, so the size is 16.
  int Small(int limit) { return static_cast<int>(static_cast<std::uint32_t>(Int()) % limit) + 1; }
  IntRect Rect() { return {Int(), Int(), Int(), Int()}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const int picW = in.Small(48), picH = in.Small(48), destW = in.Small(48), destH = in.Small(48);
  const IntRect src = in.Rect(), dst = in.Rect();
  Bitmap32 picture(picW, picH);
  for (int y = 0; y < picH; ++y)
    for (int x = 0; x < picW; ++x)
      picture.Set(x, y, static_cast<std::uint32_t>(x * 2654435761u + y * 40503u) | 0x10000000u);

  Bitmap32 nearest(destW, destH, kUntouched);
  veltrane::gfx::StretchNearest(nearest, dst, picture, src);
  using veltrane::gfx::detail::Kernel;
  Bitmap32 portable(destW, destH, kUntouched);
  veltrane::gfx::detail::StretchSmoothWith(Kernel::Portable, 1, portable, dst, picture, src);
  for (Kernel kernel : {Kernel::Sse2, Kernel::Avx2}) {
    if (!veltrane::gfx::detail::HasKernel(kernel)) continue;
    Bitmap32 vector(destW, destH, kUntouched);
    veltrane::gfx::detail::StretchSmoothWith(kernel, 1, vector, dst, picture, src);
    if (!(portable == vector)) std::abort();
  }
  // Compares only which pixels were drawn, not their colours, since smoothing may change those.
  // The portable result stands for the vector ones, already found equal to it.
  for (int y = 0; y < destH; ++y)
    for (int x = 0; x < destW; ++x)
      if ((portable.At(x, y) == kUntouched) != (nearest.At(x, y) == kUntouched)) std::abort();
  return 0;
}
