// The apply step's stretches against the floor (memcpy of the destination)
// and against pixman scaling the same rectangles: the nearest stretch against
// pixman's nearest filter, the smooth one against pixman's bilinear filter and
// its separable box convolution.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/gfx/resample.h"
#include "platform/gfx/stretch.h"

namespace {

using veltrane::gfx::Bitmap32;
using veltrane::gfx::IntRect;

struct Scene {
  const char* name;
  int picW, picH;
  IntRect src;
  int destW, destH;
};

const Scene kScenes[] = {
    {"downscale 6000x4000 to 3840x2160", 6000, 4000, {0, 0, 6000, 4000}, 3840, 2160},
    {"upscale 960x540 to 1920x1080", 1920, 1080, {480, 270, 1440, 810}, 1920, 1080},
    {"same size 1920x1080", 1920, 1080, {0, 0, 1920, 1080}, 1920, 1080},
};

struct Buffers {
  Bitmap32 picture;
  Bitmap32 dest;
};

// The pictures are large; build each once and keep it for every benchmark.
Buffers& BuffersFor(int scene) {
  static std::unique_ptr<Buffers> cache[std::size(kScenes)];
  auto& slot = cache[scene];
  if (!slot) {
    const Scene& s = kScenes[scene];
    slot = std::make_unique<Buffers>();
    slot->picture.SetSize(s.picW, s.picH);
    std::uint32_t v = 0x12345678u;
    for (int y = 0; y < s.picH; ++y)
      for (std::uint32_t& p : std::span(slot->picture.Row(y), s.picW))
        p = v = v * 1664525u + 1013904223u;
    slot->dest.SetSize(s.destW, s.destH);
  }
  return *slot;
}

void Report(benchmark::State& state, const Scene& s) {
  state.SetLabel(s.name);
  state.SetBytesProcessed(state.iterations() * std::int64_t{s.destW} * s.destH * 4);
}

void BM_StretchNearest(benchmark::State& state) {
  const Scene& s = kScenes[state.range(0)];
  Buffers& b = BuffersFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    veltrane::gfx::StretchNearest(b.dest, {0, 0, s.destW, s.destH}, b.picture, s.src);
    benchmark::DoNotOptimize(b.dest.Data());
    benchmark::ClobberMemory();
  }
  Report(state, s);
}

void BM_Memcpy(benchmark::State& state) {
  const Scene& s = kScenes[state.range(0)];
  Buffers& b = BuffersFor(static_cast<int>(state.range(0)));
  const std::size_t bytes = static_cast<std::size_t>(s.destW) * s.destH * 4;
  for (auto _ : state) {
    std::memcpy(b.dest.Data(), b.picture.Data(), bytes);
    benchmark::DoNotOptimize(b.dest.Data());
    benchmark::ClobberMemory();
  }
  Report(state, s);
}

void BM_StretchSmooth(benchmark::State& state) {
  const Scene& s = kScenes[state.range(0)];
  Buffers& b = BuffersFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    veltrane::gfx::StretchSmooth(b.dest, {0, 0, s.destW, s.destH}, b.picture, s.src);
    benchmark::DoNotOptimize(b.dest.Data());
    benchmark::ClobberMemory();
  }
  Report(state, s);
}

// Pixman draws the source rectangle, as its own image over the picture's
// memory, scaled onto the whole destination with the filter `setUp` sets.
template <typename SetUp>
void RunPixman(benchmark::State& state, SetUp setUp) {
  const Scene& s = kScenes[state.range(0)];
  Buffers& b = BuffersFor(static_cast<int>(state.range(0)));
  const int srcW = s.src.Width(), srcH = s.src.Height();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, srcW, srcH,
                                                 b.picture.Row(s.src.top) + s.src.left, s.picW * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, s.destW, s.destH, b.dest.Data(), s.destW * 4);
  pixman_transform_t t;
  const double scaleX = double(srcW) / s.destW, scaleY = double(srcH) / s.destH;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(scaleX), pixman_double_to_fixed(scaleY));
  pixman_image_set_transform(src, &t);
  setUp(src, scaleX, scaleY);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, s.destW, s.destH);
    benchmark::DoNotOptimize(b.dest.Data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  Report(state, s);
}

void BM_PixmanNearest(benchmark::State& state) {
  RunPixman(state, [](pixman_image_t* src, double, double) {
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  });
}

// Edge pixels repeat, as ours do, instead of fading to transparent.
void BM_PixmanBilinear(benchmark::State& state) {
  RunPixman(state, [](pixman_image_t* src, double, double) {
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  });
}

// Box reconstruction sampled with a box: an area average, pixman's nearest
// match to ours, with four bits of sub-pixel phases per axis.
void BM_PixmanBox(benchmark::State& state) {
  RunPixman(state, [](pixman_image_t* src, double scaleX, double scaleY) {
    int count = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &count, pixman_double_to_fixed(scaleX), pixman_double_to_fixed(scaleY), PIXMAN_KERNEL_BOX,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
    std::free(params);
  });
}

BENCHMARK(BM_StretchNearest)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanNearest)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchSmooth)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBilinear)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBox)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
