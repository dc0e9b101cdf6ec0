#include "platform/gfx/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/stretch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrane::gfx {
namespace {

// Separable, vertical pass first: each destination row is one weighted sum of
// a few source rows, kept at 1/256 of a level, which the horizontal pass then
// reduces to the destination width. Only one such row exists at a time,
// however large the picture.
//
// All arithmetic is unsigned 16-bit, each product keeping its high half
// (x * w) >> 16, so a vector does eight channels per multiply. Weights are
// fixed point summing to exactly kOne. The vertical pass takes bytes as
// x * 256 and sums to x * 128; doubled, that is the middle row at x * 256.
// The horizontal pass sums those to x * 128, plus the rounding half and
// kTruncation's worth of the losses the truncated products are expected to
// have, and keeps the top bits. Nothing wraps: every sum stays below 2^16.
constexpr int kOne = 1 << 15;
constexpr int kOutShift = 7;
constexpr int kRoundingHalf = 1 << (kOutShift - 1);

// The truncated products lose up to a unit each, so the fast kernels hold to
// a level only while the taps are few; past this many on both axes together
// (reductions beyond about 16 to 1 on each), 32-bit sums of exact products
// take over. They cost more, but such a reduction reads far more source
// pixels than it writes anyway.
constexpr int kMaxFastTaps = 36;
constexpr int kPreciseMidShift = 7;   // x * kOne -> x * 256
constexpr int kPreciseOutShift = 23;  // x * 256 * kOne -> x
constexpr unsigned kPreciseOutHalf = 1u << (kPreciseOutShift - 1);

// Each truncated product loses half a unit on average; the horizontal sum
// starts with that expected loss added back, never more than a level short
// of the rounding half, so the sum cannot wrap.
int TruncationAllowance(int verticalTaps, int horizontalTaps) {
  return std::min((verticalTaps + horizontalTaps) / 2, (1 << kOutShift) - 1);
}

// Which source pixels one axis's destination pixels read, and how much of each.
struct Taps {
  int stride = 0;                      // weights per destination pixel, zero-padded
  std::vector<std::int32_t> first;     // per destination pixel, from the cut span's start
  std::vector<std::int32_t> count;     // non-zero weights from `first` on
  std::vector<std::uint16_t> weights;  // `stride` per destination pixel
  std::int32_t lo = 0, hi = 0;         // source pixels any of them reads
};

// The exact weights of destination pixel t for a source span of n pixels drawn
// over m destination pixels; the footprint starts at `first`.
void Footprint(std::int64_t t, std::int64_t n, std::int64_t m, std::int64_t& first,
               std::vector<double>& weights) {
  weights.clear();
  if (n == m) {
    first = t;
    weights.push_back(1.0);
  } else if (n > m) {
    // [t * n, (t + 1) * n) in units of 1/m source pixel: exact integers.
    const std::int64_t a = t * n, b = a + n;
    first = a / m;
    for (std::int64_t i = first; i * m < b; ++i)
      weights.push_back(static_cast<double>(std::min(b, (i + 1) * m) - std::max(a, i * m)) /
                        static_cast<double>(n));
  } else {
    // The centre's position (t + 0.5) * n / m - 0.5 as num / den.
    const std::int64_t num = (2 * t + 1) * n - m, den = 2 * m;
    const std::int64_t i = num <= 0 ? 0 : num / den;
    if (num <= 0 || i >= n - 1) {
      first = num <= 0 ? 0 : n - 1;
      weights.push_back(1.0);
    } else {
      const double frac = static_cast<double>(num - i * den) / static_cast<double>(den);
      first = i;
      weights.push_back(1.0 - frac);
      weights.push_back(frac);
    }
  }
}

// Rounded to fixed point through the running sum, so every partial sum is
// within half a step of the exact one and the whole is exactly kOne; weights
// that come out zero at either end are dropped.
void Quantize(const std::vector<double>& exact, std::int64_t& first, std::vector<int>& out) {
  out.resize(exact.size());
  double running = 0;
  int previous = 0;
  for (std::size_t k = 0; k < exact.size(); ++k) {
    running += exact[k];
    const int next = k + 1 == exact.size() ? kOne : static_cast<int>(std::lround(running * kOne));
    out[k] = next - previous;
    previous = next;
  }
  while (out.back() == 0) out.pop_back();
  const auto lead = std::find_if(out.begin(), out.end(), [](int w) { return w != 0; });
  first += lead - out.begin();
  out.erase(out.begin(), lead);
}

Taps MakeTaps(const StretchAxis& axis) {
  const std::int64_t n = axis.srcHi - axis.srcLo, m = axis.dstHi - axis.dstLo;
  const int pixels = axis.clipHi - axis.clipLo;
  std::vector<std::int64_t> firsts(static_cast<std::size_t>(pixels));
  std::vector<std::vector<int>> all(static_cast<std::size_t>(pixels));
  std::vector<double> exact;
  int widest = 1;
  for (int p = 0; p < pixels; ++p) {
    const auto i = static_cast<std::size_t>(p);
    Footprint(axis.clipLo + p - axis.dstLo, n, m, firsts[i], exact);
    Quantize(exact, firsts[i], all[i]);
    widest = std::max(widest, static_cast<int>(all[i].size()));
  }
  Taps taps;
  taps.stride = widest;
  taps.first.resize(static_cast<std::size_t>(pixels));
  taps.count.resize(static_cast<std::size_t>(pixels));
  taps.weights.assign(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(taps.stride), 0);
  taps.lo = static_cast<std::int32_t>(firsts.empty() ? 0 : firsts.front());
  for (int p = 0; p < pixels; ++p) {
    const auto i = static_cast<std::size_t>(p);
    taps.first[i] = static_cast<std::int32_t>(firsts[i]);
    taps.count[i] = static_cast<std::int32_t>(all[i].size());
    std::copy(all[i].begin(), all[i].end(),
              taps.weights.begin() +
                  static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(taps.stride)));
    taps.lo = std::min(taps.lo, taps.first[i]);
    taps.hi = std::max(taps.hi, taps.first[i] + taps.count[i]);
  }
  return taps;
}

// --- the portable kernel: the arithmetic the vector kernel must reproduce ---

std::uint16_t MulHigh(unsigned x, unsigned w) { return static_cast<std::uint16_t>((x * w) >> 16); }

void VerticalPortable(const std::uint8_t* const* rows, const std::uint16_t* weights, int count,
                      int bytes, std::uint16_t* mid) {
  for (int i = 0; i < bytes; ++i) {
    unsigned acc = 0;
    for (int j = 0; j < count; ++j) acc += MulHigh(rows[j][i] << 8, weights[j]);
    mid[i] = static_cast<std::uint16_t>(acc << 1);
  }
}

void HorizontalPortable(const std::uint16_t* mid, const Taps& taps, int start, std::uint8_t* out,
                        int pixels) {
  for (int p = 0; p < pixels; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const std::uint16_t* in = mid + static_cast<std::ptrdiff_t>(taps.first[i] - taps.lo) * 4;
    const std::uint16_t* w = taps.weights.data() + i * static_cast<std::size_t>(taps.stride);
    for (int c = 0; c < 4; ++c) {
      unsigned acc = static_cast<unsigned>(start);
      for (int k = 0; k < taps.stride; ++k) acc += MulHigh(in[k * 4 + c], w[k]);
      out[p * 4 + c] = static_cast<std::uint8_t>(std::min(acc >> kOutShift, 255u));
    }
  }
}

// --- exact products in 32 bits, for reductions with many taps ---

void VerticalPrecise(const std::uint8_t* const* rows, const std::uint16_t* weights, int count,
                     int bytes, std::uint16_t* mid) {
  for (int i = 0; i < bytes; ++i) {
    std::uint32_t acc = 1u << (kPreciseMidShift - 1);
    for (int j = 0; j < count; ++j) acc += std::uint32_t{weights[j]} * rows[j][i];
    mid[i] = static_cast<std::uint16_t>(acc >> kPreciseMidShift);
  }
}

// A middle value (at most 255 * 256) times kOne stays below 2^31.
void HorizontalPrecise(const std::uint16_t* mid, const Taps& taps, std::uint8_t* out, int pixels) {
  for (int p = 0; p < pixels; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const std::uint16_t* in = mid + static_cast<std::ptrdiff_t>(taps.first[i] - taps.lo) * 4;
    const std::uint16_t* w = taps.weights.data() + i * static_cast<std::size_t>(taps.stride);
    for (int c = 0; c < 4; ++c) {
      std::uint32_t acc = kPreciseOutHalf;
      for (int k = 0; k < taps.stride; ++k) acc += std::uint32_t{in[k * 4 + c]} * w[k];
      out[p * 4 + c] = static_cast<std::uint8_t>(std::min(acc >> kPreciseOutShift, 255u));
    }
  }
}

#if defined(__SSE2__)
// --- the vector kernel: eight 16-bit channels per multiply (pmulhuw) ---

// kRows > 0: that many rows, a loop the compiler unrolls; 0: `count` rows.
template <int kRows>
void VerticalVectorN(const std::uint8_t* const* rows, const std::uint16_t* weights, int count,
                     int bytes, std::uint16_t* mid) {
  const int n = kRows > 0 ? kRows : count;
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    __m128i lo = zero, hi = zero;
    for (int j = 0; j < n; ++j) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + i));
      const __m128i w = _mm_set1_epi16(static_cast<short>(weights[j]));
      // Unpacked under a zero byte: x * 256 in each 16-bit lane.
      lo = _mm_add_epi16(lo, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, x), w));
      hi = _mm_add_epi16(hi, _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, x), w));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + i), _mm_slli_epi16(lo, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + i + 8), _mm_slli_epi16(hi, 1));
  }
  if (i < bytes) {
    std::vector<const std::uint8_t*> tail(rows, rows + count);
    for (const std::uint8_t*& row : tail) row += i;
    VerticalPortable(tail.data(), weights, count, bytes - i, mid + i);
  }
}

void VerticalVector(const std::uint8_t* const* rows, const std::uint16_t* weights, int count,
                    int bytes, std::uint16_t* mid) {
  switch (count) {
    case 1:
      return VerticalVectorN<1>(rows, weights, count, bytes, mid);
    case 2:
      return VerticalVectorN<2>(rows, weights, count, bytes, mid);
    case 3:
      return VerticalVectorN<3>(rows, weights, count, bytes, mid);
    case 4:
      return VerticalVectorN<4>(rows, weights, count, bytes, mid);
    default:
      return VerticalVectorN<0>(rows, weights, count, bytes, mid);
  }
}

// Per pair of destination pixels and tap: the left pixel's weight in the low
// four lanes, the right one's in the high four.
struct alignas(16) Lanes {
  std::uint16_t v[8];
};

std::vector<Lanes> PairWeights(const Taps& taps, int pixels) {
  const int pairs = (pixels + 1) / 2;
  std::vector<Lanes> out(static_cast<std::size_t>(pairs) * static_cast<std::size_t>(taps.stride));
  for (int q = 0; q < pairs; ++q) {
    const auto a = static_cast<std::size_t>(2 * q);
    const auto b = static_cast<std::size_t>(std::min(2 * q + 1, pixels - 1));
    const auto stride = static_cast<std::size_t>(taps.stride);
    for (std::size_t k = 0; k < stride; ++k) {
      Lanes& lanes = out[static_cast<std::size_t>(q) * stride + k];
      std::fill(lanes.v, lanes.v + 4, taps.weights[a * stride + k]);
      std::fill(lanes.v + 4, lanes.v + 8, taps.weights[b * stride + k]);
    }
  }
  return out;
}

// kTaps > 0: the taps' stride, a loop the compiler unrolls; 0: any stride.
template <int kTaps>
void HorizontalVectorN(const std::uint16_t* mid, const Taps& taps,
                       const std::vector<Lanes>& pairWeights, int start, std::uint8_t* out,
                       int pixels) {
  const int n = kTaps > 0 ? kTaps : taps.stride;
  const __m128i init = _mm_set1_epi16(static_cast<short>(start));
  for (int p = 0; p < pixels; p += 2) {
    const auto a = static_cast<std::size_t>(p);
    const auto b = static_cast<std::size_t>(std::min(p + 1, pixels - 1));
    const std::uint16_t* inA = mid + static_cast<std::ptrdiff_t>(taps.first[a] - taps.lo) * 4;
    const std::uint16_t* inB = mid + static_cast<std::ptrdiff_t>(taps.first[b] - taps.lo) * 4;
    const Lanes* w = pairWeights.data() + static_cast<std::ptrdiff_t>(p / 2) * taps.stride;
    __m128i acc = init;
    for (int k = 0; k < n; ++k) {
      // The left pixel's four channels low, the right one's high.
      const __m128i v = _mm_castps_si128(_mm_loadh_pi(
          _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(inA + k * 4))),
          reinterpret_cast<const __m64*>(inB + k * 4)));
      acc = _mm_add_epi16(
          acc, _mm_mulhi_epu16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(w[k].v))));
    }
    const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(acc, kOutShift), acc);
    if (p + 1 < pixels) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + p * 4), bytes);
    } else {
      const std::int32_t pixel = _mm_cvtsi128_si32(bytes);
      std::memcpy(out + p * 4, &pixel, 4);
    }
  }
}

void HorizontalVector(const std::uint16_t* mid, const Taps& taps,
                      const std::vector<Lanes>& pairWeights, int start, std::uint8_t* out,
                      int pixels) {
  switch (taps.stride) {
    case 1:
      return HorizontalVectorN<1>(mid, taps, pairWeights, start, out, pixels);
    case 2:
      return HorizontalVectorN<2>(mid, taps, pairWeights, start, out, pixels);
    case 3:
      return HorizontalVectorN<3>(mid, taps, pairWeights, start, out, pixels);
    case 4:
      return HorizontalVectorN<4>(mid, taps, pairWeights, start, out, pixels);
    default:
      return HorizontalVectorN<0>(mid, taps, pairWeights, start, out, pixels);
  }
}
#endif

}  // namespace

namespace detail {

bool HasVectorKernel() {
#if defined(__SSE2__)
  return true;
#else
  return false;
#endif
}

void StretchSmoothWith(Kernel kernel, Bitmap32& dest, IntRect dst, const Bitmap32& source,
                       IntRect src) {
  const std::optional<StretchPlan> plan = PlanStretch(dest, dst, source, src);
  if (!plan) return;
  const Taps tx = MakeTaps(plan->x);
  const Taps ty = MakeTaps(plan->y);
  const bool precise = tx.stride + ty.stride > kMaxFastTaps;
  [[maybe_unused]] const bool vector = kernel == Kernel::Vector && HasVectorKernel() && !precise;

  // The source columns any destination pixel reads, plus room for its last
  // zero-weighted taps to read zeros instead of past the end.
  const int columns = tx.hi - tx.lo;
  const int bytes = columns * 4;
  std::vector<std::uint16_t> mid(static_cast<std::size_t>(columns + tx.stride) * 4, 0);
  const std::int64_t x0 = plan->x.srcLo + tx.lo;
  const int pixels = plan->x.clipHi - plan->x.clipLo;
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(ty.stride));
#if defined(__SSE2__)
  const std::vector<Lanes> pairWeights = vector ? PairWeights(tx, pixels) : std::vector<Lanes>();
#endif

  for (int y = plan->y.clipLo; y < plan->y.clipHi; ++y) {
    const auto r = static_cast<std::size_t>(y - plan->y.clipLo);
    const int count = ty.count[r];
    for (int j = 0; j < count; ++j)
      rows[static_cast<std::size_t>(j)] = reinterpret_cast<const std::uint8_t*>(
          source.Row(static_cast<int>(plan->y.srcLo + ty.first[r] + j)) + x0);
    const std::uint16_t* w = ty.weights.data() + r * static_cast<std::size_t>(ty.stride);
    const int start = kRoundingHalf + TruncationAllowance(count, tx.stride);
    auto* out = reinterpret_cast<std::uint8_t*>(dest.Row(y) + plan->x.clipLo);
#if defined(__SSE2__)
    if (vector) {
      VerticalVector(rows.data(), w, count, bytes, mid.data());
      HorizontalVector(mid.data(), tx, pairWeights, start, out, pixels);
      continue;
    }
#endif
    if (precise) {
      VerticalPrecise(rows.data(), w, count, bytes, mid.data());
      HorizontalPrecise(mid.data(), tx, out, pixels);
      continue;
    }
    VerticalPortable(rows.data(), w, count, bytes, mid.data());
    HorizontalPortable(mid.data(), tx, start, out, pixels);
  }
}

}  // namespace detail

void StretchSmooth(Bitmap32& dest, IntRect dst, const Bitmap32& source, IntRect src) {
  detail::StretchSmoothWith(detail::Kernel::Vector, dest, dst, source, src);
}

void Stretch(Sampling sampling, Bitmap32& dest, IntRect dst, const Bitmap32& source, IntRect src) {
  if (sampling == Sampling::Smooth)
    StretchSmooth(dest, dst, source, src);
  else
    StretchNearest(dest, dst, source, src);
}

}  // namespace veltrane::gfx
