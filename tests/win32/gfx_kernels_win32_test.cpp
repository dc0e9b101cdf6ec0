// The smooth stretch's and the whole picture's vector kernels where the
// 32-bit program meets them: a heap whose blocks start on 8 bytes, and
// callbacks entered with the stack aligned on 4 only. Each kernel the
// processor has must draw what the portable one draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/gfx/backdrop.h"
#include "platform/gfx/resample.h"
#include "unit/gfx_test_util.h"
#include "win32/test_heap.h"

#if defined(__i386__)
// Calls fn(arg) with the stack `offset` bytes short of the 16-byte alignment
// a call normally gets, as 32-bit Windows may call a window procedure.
extern "C" void CallWithStackOffset(void (*fn)(void*), void* arg, unsigned offset);
asm(R"(
  .text
  .globl _CallWithStackOffset
_CallWithStackOffset:
  push %ebp
  mov %esp, %ebp
  and $-16, %esp
  sub 16(%ebp), %esp
  sub $12, %esp
  push 12(%ebp)
  call *8(%ebp)
  mov %ebp, %esp
  pop %ebp
  ret
)");
#endif

namespace veltrane::gfx {
namespace {

using detail::Kernel;

struct Size {
  int picW, picH, destW, destH;
};
// From one tap per pixel to several, through each kernel's unrolled loops
// and its general one; odd widths leave ragged ends.
const Size kSizes[] = {{23, 11, 23, 11}, {7, 5, 19, 17},  {37, 23, 13, 9},
                       {101, 3, 33, 8},  {97, 61, 12, 7}, {45, 29, 31, 20}};

Bitmap32 Noise(int width, int height) {
  std::mt19937 random(width * 1000 + height);
  Bitmap32 b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.Set(x, y, random());
  return b;
}

Bitmap32 Smooth(Kernel kernel, const Size& s, const Bitmap32& pic) {
  Bitmap32 out(s.destW, s.destH);
  detail::StretchSmoothWith(kernel, 1, out, {0, 0, s.destW, s.destH}, pic, {0, 0, s.picW, s.picH});
  return out;
}

// The whole picture on a screen of the stretch's destination size.
Bitmap32 Whole(Kernel kernel, const Size& s, const Bitmap32& pic) {
  Bitmap32 out(s.destW, s.destH);
  detail::DrawWholePictureWith(kernel, out, pic, Sampling::Smooth);
  return out;
}

using Draw = Bitmap32 (*)(Kernel, const Size&, const Bitmap32&);
const Draw kDraws[] = {Smooth, Whole};

std::vector<Kernel> VectorKernels() {
  std::vector<Kernel> kernels;
  for (Kernel kernel : {Kernel::Sse2, Kernel::Avx2})
    if (detail::HasKernel(kernel)) kernels.push_back(kernel);
  return kernels;
}

TEST(GfxKernelsWin32, EachVectorKernelRunsOnAHeapOfEightByteBlocks) {
  {
    MisalignedHeap heap;
    const auto probe = std::make_unique<std::uint16_t[]>(8);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(probe.get()) % 16, 8u);
  }
  ASSERT_FALSE(VectorKernels().empty());
  for (const Draw draw : kDraws)
    for (const Size& s : kSizes) {
      const Bitmap32 pic = Noise(s.picW, s.picH);
      const Bitmap32 expected = draw(Kernel::Portable, s, pic);
      for (Kernel kernel : VectorKernels()) {
        MisalignedHeap heap;
        EXPECT_EQ(draw(kernel, s, pic), expected)
            << s.picW << "x" << s.picH << " to " << s.destW << "x" << s.destH << ", kernel "
            << static_cast<int>(kernel) << ", draw " << (draw == Whole ? "whole" : "smooth");
      }
    }
}

#if defined(__i386__)
TEST(GfxKernelsWin32, EachVectorKernelRunsOnAStackAlignedOnFourBytes) {
  for (const Draw draw : kDraws)
    for (const Size& s : kSizes) {
      const Bitmap32 pic = Noise(s.picW, s.picH);
      const Bitmap32 expected = draw(Kernel::Portable, s, pic);
      for (Kernel kernel : VectorKernels())
        for (unsigned offset : {0u, 4u, 8u, 12u}) {
          Bitmap32 out;
          std::function<void()> call = [&] { out = draw(kernel, s, pic); };
          CallWithStackOffset([](void* f) { (*static_cast<std::function<void()>*>(f))(); }, &call,
                              offset);
          EXPECT_EQ(out, expected)
              << s.picW << "x" << s.picH << " to " << s.destW << "x" << s.destH << ", kernel "
              << static_cast<int>(kernel) << ", stack " << offset << " bytes off, draw "
              << (draw == Whole ? "whole" : "smooth");
        }
    }
}
#endif

}  // namespace
}  // namespace veltrane::gfx
