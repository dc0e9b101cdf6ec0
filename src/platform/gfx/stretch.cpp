#include "platform/gfx/stretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace veltrane::gfx {
namespace {

// Rectangle edges are carried in 64 bits: cutting and scaling rectangles whose
// edges sit near INT_MIN/INT_MAX must neither wrap nor lose the sampling origin.
struct Span64 {
  std::int64_t lo;
  std::int64_t hi;
  std::int64_t Size() const { return hi - lo; }
};

// Products of a ~2^32 edge and a ~2^32 ratio overflow int64; anything this far
// out is clipped away later anyway, so saturating keeps the arithmetic defined.
constexpr double kSaturation = 4.0e18;

std::int64_t SaturatingToInt64(double v) {
  return static_cast<std::int64_t>(std::clamp(v, -kSaturation, kSaturation));
}

float Ratio(std::int64_t numerator, std::int64_t denominator) {
  return static_cast<float>(static_cast<double>(numerator) / static_cast<double>(denominator));
}

// Cuts one axis of the source to [0, limit) and moves the destination edges in
// proportion, with the ratio taken from the uncut spans.
void CutAxis(Span64& src, Span64& dst, std::int64_t limit, float ratio) {
  if (src.lo < 0) {
    dst.lo += SaturatingToInt64(std::ceil(static_cast<double>(-src.lo) * ratio));
    src.lo = 0;
  }
  if (src.hi > limit) {
    dst.hi -= SaturatingToInt64(std::floor(static_cast<double>(src.hi - limit) * ratio));
    src.hi = limit;
  }
}

// Source index for destination offset `offset` from the (cut, unclipped)
// destination origin. The clamp only matters when float rounding of the scale
// would step one past the source span on enormous destinations.
std::int64_t SourceIndex(std::int64_t offset, float scale, const Span64& src) {
  const double pos =
      static_cast<double>(offset) * static_cast<double>(scale) + static_cast<double>(src.lo);
  return std::clamp(SaturatingToInt64(std::trunc(pos)), src.lo, src.hi - 1);
}

// Four independent loads per step keep several cache misses in flight on
// the scattered source reads.
void GatherRow(Color32* __restrict out, const Color32* __restrict in,
               const std::uint32_t* __restrict columns, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const Color32 a = in[columns[i]], b = in[columns[i + 1]];
    const Color32 c = in[columns[i + 2]], d = in[columns[i + 3]];
    out[i] = a;
    out[i + 1] = b;
    out[i + 2] = c;
    out[i + 3] = d;
  }
  for (; i < count; ++i) out[i] = in[columns[i]];
}

// A strong reduction reads rows far apart, which the processor's own
// prefetching does not foresee: the rows a few destination rows ahead are
// asked for while this one is gathered, so their misses overlap its work.
constexpr int kPrefetchRows = 2;
constexpr std::int64_t kCacheLine = 64;

// Pixels [from, to) of `row`: every cache line they touch, the last one too
// when the run does not start on a line.
void Prefetch(const Color32* row, std::int64_t from, std::int64_t to) {
  const char* first = reinterpret_cast<const char*>(row + from);
  const char* last = reinterpret_cast<const char*>(row + to) - 1;
  for (const char* at = first; at < last; at += kCacheLine) __builtin_prefetch(at);
  __builtin_prefetch(last);
}

}  // namespace

std::optional<StretchPlan> PlanStretch(const Bitmap32& dest, IntRect dst, const Bitmap32& source,
                                       IntRect src) {
  if (dest.Empty() || source.Empty()) return std::nullopt;

  Span64 sx{src.left, src.right}, sy{src.top, src.bottom};
  Span64 dx{dst.left, dst.right}, dy{dst.top, dst.bottom};
  // An empty or inverted rectangle stays so under cutting, so stop before
  // dividing by its size.
  if (sx.Size() <= 0 || sy.Size() <= 0 || dx.Size() <= 0 || dy.Size() <= 0) return std::nullopt;

  const std::int64_t picW = source.Width(), picH = source.Height();
  if (sx.lo < 0 || sy.lo < 0 || sx.hi > picW || sy.hi > picH) {
    const float rx = Ratio(dx.Size(), sx.Size());
    const float ry = Ratio(dy.Size(), sy.Size());
    CutAxis(sx, dx, picW, rx);
    CutAxis(sy, dy, picH, ry);
  }
  if (sx.Size() <= 0 || sy.Size() <= 0 || dx.Size() <= 0 || dy.Size() <= 0) return std::nullopt;

  const int clipLeft = static_cast<int>(std::max<std::int64_t>(dx.lo, 0));
  const int clipRight = static_cast<int>(std::min<std::int64_t>(dx.hi, dest.Width()));
  const int clipTop = static_cast<int>(std::max<std::int64_t>(dy.lo, 0));
  const int clipBottom = static_cast<int>(std::min<std::int64_t>(dy.hi, dest.Height()));
  if (clipLeft >= clipRight || clipTop >= clipBottom) return std::nullopt;
  return StretchPlan{{sx.lo, sx.hi, dx.lo, dx.hi, clipLeft, clipRight},
                     {sy.lo, sy.hi, dy.lo, dy.hi, clipTop, clipBottom}};
}

void StretchNearest(Bitmap32& dest, IntRect dst, const Bitmap32& source, IntRect src) {
  const std::optional<StretchPlan> plan = PlanStretch(dest, dst, source, src);
  if (!plan) return;
  const Span64 sx{plan->x.srcLo, plan->x.srcHi}, sy{plan->y.srcLo, plan->y.srcHi};
  const Span64 dx{plan->x.dstLo, plan->x.dstHi}, dy{plan->y.dstLo, plan->y.dstHi};
  const int clipLeft = plan->x.clipLo, clipRight = plan->x.clipHi;
  const int clipTop = plan->y.clipLo, clipBottom = plan->y.clipHi;

  const bool sameSize = sx.Size() == dx.Size() && sy.Size() == dy.Size();
  const float kx = sameSize ? 1.0f : Ratio(sx.Size(), dx.Size());
  const float ky = sameSize ? 1.0f : Ratio(sy.Size(), dy.Size());

  const int count = clipRight - clipLeft;
  const std::size_t rowBytes = static_cast<std::size_t>(count) * sizeof(Color32);

  // Equal widths make every row one contiguous run of the source.
  const bool contiguous = sx.Size() == dx.Size();
  std::vector<std::uint32_t> columns;
  if (!contiguous) {
    columns.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      columns[static_cast<std::size_t>(i)] =
          static_cast<std::uint32_t>(SourceIndex(clipLeft + i - dx.lo, kx, sx));
  }
  const std::int64_t firstColumn = contiguous ? SourceIndex(clipLeft - dx.lo, kx, sx) : 0;

  // The pixels of a source row that a destination row reads.
  const std::int64_t readFrom = contiguous ? firstColumn : columns.front();
  const std::int64_t readTo = contiguous ? firstColumn + count : columns.back() + 1;
  std::int64_t previousRow = -1, prefetchedRow = -1;
  const Color32* previousOut = nullptr;
  for (int y = clipTop; y < clipBottom; ++y) {
    const std::int64_t row = SourceIndex(y - dy.lo, ky, sy);
    // An enlargement meets each source row several times: it is asked for once.
    if (y + kPrefetchRows < clipBottom) {
      const std::int64_t ahead = SourceIndex(y + kPrefetchRows - dy.lo, ky, sy);
      if (ahead != row && ahead != prefetchedRow) {
        Prefetch(source.Row(static_cast<int>(ahead)), readFrom, readTo);
        prefetchedRow = ahead;
      }
    }
    Color32* out = dest.Row(y) + clipLeft;
    if (row == previousRow) {
      // Upscaling repeats source rows; copying the finished row beats re-gathering.
      std::memcpy(out, previousOut, rowBytes);
    } else if (contiguous) {
      std::memcpy(out, source.Row(static_cast<int>(row)) + firstColumn, rowBytes);
    } else {
      GatherRow(out, source.Row(static_cast<int>(row)), columns.data(), count);
    }
    previousRow = row;
    previousOut = out;
  }
}

}  // namespace veltrane::gfx
