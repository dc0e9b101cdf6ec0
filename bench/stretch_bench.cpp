// The apply step's stretches against the floor (one pass that reads the
// source rectangle once and writes the destination once), beside memcpy of
// the destination, and against pixman scaling the same rectangles: the
// nearest stretch against pixman's nearest filter, the smooth one against
// pixman's bilinear filter and its separable box convolution. The smooth
// stretch runs with each of its kernels, on one thread and on two.
//
// Times are wall time; the CPU column is the whole process's, both threads
// included. On a shared machine, compare figures of one run only.
#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/backdrop.h"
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
    // Filled, so that no benchmark pays for the first touch of its pages.
    slot->dest.SetSize(s.destW, s.destH, 0xFF000000u);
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

// Every destination row is filled with its share of the source rows OR-ed
// together: each source byte is read and each destination byte written once,
// with next to no work between.
void BM_FusedFloor(benchmark::State& state) {
  const Scene& s = kScenes[state.range(0)];
  Buffers& b = BuffersFor(static_cast<int>(state.range(0)));
  const int srcW = s.src.Width(), srcH = s.src.Height();
  for (auto _ : state) {
    for (int y = 0; y < s.destH; ++y) {
      const int from = s.src.top + static_cast<int>(std::int64_t{y} * srcH / s.destH);
      const int to = s.src.top + static_cast<int>(std::int64_t{y + 1} * srcH / s.destH);
      __m128i a = _mm_setzero_si128(), c = a;
      for (int r = from; r < to; ++r) {
        const std::uint32_t* row = b.picture.Row(r) + s.src.left;
        int x = 0;
        for (; x + 8 <= srcW; x += 8) {
          a = _mm_or_si128(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
          c = _mm_or_si128(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4)));
        }
        for (; x < srcW; ++x) a = _mm_or_si128(a, _mm_cvtsi32_si128(static_cast<int>(row[x])));
      }
      const __m128i fill = _mm_or_si128(a, c);
      std::uint32_t* out = b.dest.Row(y);
      int x = 0;
      for (; x + 4 <= s.destW; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), fill);
      for (; x < s.destW; ++x) out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(fill));
    }
    benchmark::DoNotOptimize(b.dest.Data());
    benchmark::ClobberMemory();
  }
  Report(state, s);
}

using veltrane::gfx::detail::Kernel;

const char* const kKernelNames[] = {"portable", "SSE2", "AVX2"};

// Arguments: scene, kernel, threads.
void BM_StretchSmooth(benchmark::State& state) {
  const Scene& s = kScenes[state.range(0)];
  Buffers& b = BuffersFor(static_cast<int>(state.range(0)));
  const auto kernel = static_cast<Kernel>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  if (!veltrane::gfx::detail::HasKernel(kernel)) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  for (auto _ : state) {
    veltrane::gfx::detail::StretchSmoothWith(kernel, threads, b.dest, {0, 0, s.destW, s.destH},
                                             b.picture, s.src);
    benchmark::DoNotOptimize(b.dest.Data());
    benchmark::ClobberMemory();
  }
  Report(state, s);
  state.SetLabel(std::string(s.name) + ", " + kKernelNames[state.range(1)] + ", " +
                 std::to_string(threads) + (threads == 1 ? " thread" : " threads"));
}

void SmoothArguments(benchmark::internal::Benchmark* b) {
  for (int scene : {0, 1}) {
    for (Kernel kernel : {Kernel::Portable, Kernel::Sse2, Kernel::Avx2})
      b->Args({scene, static_cast<int>(kernel), 1});
    b->Args({scene, static_cast<int>(Kernel::Avx2), 2});
  }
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

// The whole picture on its backdrop against what the apply step does
// without it: the largest centred crop in the screen's proportions,
// stretched over the screen. Arguments: picture, sampling (0 nearest,
// 1 smooth), caches (0 warm: the same picture drawn again and again, as
// the view repaints it; 1 cold: evicted before each draw, as an apply
// meets a picture read a while ago).
struct WholeScene {
  const char* name;
  int picW, picH;
};
const WholeScene kWholeScenes[] = {
    {"portrait 3000x4000 on 1920x1080", 3000, 4000},
    {"panorama 6000x2000 on 1920x1080", 6000, 2000},
};
constexpr int kScreenW = 1920, kScreenH = 1080;

Buffers& WholeBuffersFor(int scene) {
  static std::unique_ptr<Buffers> cache[std::size(kWholeScenes)];
  auto& slot = cache[scene];
  if (!slot) {
    const WholeScene& s = kWholeScenes[scene];
    slot = std::make_unique<Buffers>();
    slot->picture.SetSize(s.picW, s.picH);
    std::uint32_t v = 0x9E3779B9u;
    for (int y = 0; y < s.picH; ++y)
      for (std::uint32_t& p : std::span(slot->picture.Row(y), s.picW))
        p = (v = v * 1664525u + 1013904223u) | 0xFF000000u;
    slot->dest.SetSize(kScreenW, kScreenH, 0xFF000000u);
  }
  return *slot;
}

IntRect CentredScreenCrop(int w, int h) {
  const std::int64_t cw = std::min<std::int64_t>(w, std::int64_t{h} * kScreenW / kScreenH);
  const std::int64_t ch = std::min<std::int64_t>(h, std::int64_t{w} * kScreenH / kScreenW);
  const int left = static_cast<int>((w - cw) / 2), top = static_cast<int>((h - ch) / 2);
  return {left, top, left + static_cast<int>(cw), top + static_cast<int>(ch)};
}

// Writing more than any cache holds pushes the picture and the screen out.
void EvictCaches() {
  static std::vector<std::uint8_t> scratch(std::size_t{128} << 20);
  static std::uint8_t round = 0;
  std::memset(scratch.data(), ++round, scratch.size());
  benchmark::DoNotOptimize(scratch.data());
  benchmark::ClobberMemory();
}

template <typename Draw>
void RunWhole(benchmark::State& state, const char* what, Draw draw) {
  const WholeScene& s = kWholeScenes[state.range(0)];
  Buffers& b = WholeBuffersFor(static_cast<int>(state.range(0)));
  const auto sampling =
      state.range(1) ? veltrane::gfx::Sampling::Smooth : veltrane::gfx::Sampling::Nearest;
  const bool cold = state.range(2) != 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      EvictCaches();
      state.ResumeTiming();
    }
    draw(b, sampling);
    benchmark::DoNotOptimize(b.dest.Data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(what) + " " + s.name + (state.range(1) ? ", smooth" : ", nearest") +
                 (cold ? ", cold caches" : ""));
}

void BM_ScreenCrop(benchmark::State& state) {
  RunWhole(state, "crop", [](Buffers& b, veltrane::gfx::Sampling sampling) {
    veltrane::gfx::Stretch(sampling, b.dest, {0, 0, kScreenW, kScreenH}, b.picture,
                           CentredScreenCrop(b.picture.Width(), b.picture.Height()));
  });
}

void BM_WholePicture(benchmark::State& state) {
  RunWhole(state, "whole", [](Buffers& b, veltrane::gfx::Sampling sampling) {
    veltrane::gfx::DrawWholePicture(b.dest, b.picture, sampling);
  });
}

void Timed(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK(BM_FusedFloor)->DenseRange(0, 2)->Apply(Timed);
BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->Apply(Timed);
BENCHMARK(BM_StretchNearest)->DenseRange(0, 2)->Apply(Timed);
BENCHMARK(BM_PixmanNearest)->DenseRange(0, 2)->Apply(Timed);
BENCHMARK(BM_StretchSmooth)->Apply(SmoothArguments)->Apply(Timed);
BENCHMARK(BM_PixmanBilinear)->DenseRange(0, 1)->Apply(Timed);
BENCHMARK(BM_PixmanBox)->DenseRange(0, 1)->Apply(Timed);
BENCHMARK(BM_ScreenCrop)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Apply(Timed);
BENCHMARK(BM_WholePicture)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Apply(Timed);

// The machine's load after the run (the library reports it before): a figure
// taken on a busy machine is only worth comparing with others of the same run.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::fprintf(stderr, "load average after: %s\n", LoadAverage().c_str());
  benchmark::Shutdown();
  return 0;
}
