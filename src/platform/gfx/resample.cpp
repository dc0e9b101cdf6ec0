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
// a few source rows (kept as 16-bit values with kMidBits of fraction), which
// the horizontal pass then reduces to the destination width. Only one such
// row exists at a time, however large the picture.
//
// Weights are 14-bit fixed point summing to exactly kOne, so a flat colour
// stays exactly itself. The sums stay exact in 32 bits: a byte times kOne is
// under 2^22, a 15-bit middle value times kOne under 2^29.
constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;
constexpr int kMidBits = 7;
constexpr int kVerticalShift = kWeightBits - kMidBits;
constexpr int kHorizontalShift = kWeightBits + kMidBits;

// Which source pixels one axis's destination pixels read, and how much of each.
struct Taps {
  int stride = 0;                     // weights per destination pixel, zero-padded
  std::vector<std::int32_t> first;    // per destination pixel, from the cut span's start
  std::vector<std::int32_t> count;    // non-zero weights from `first` on
  std::vector<std::int16_t> weights;  // `stride` per destination pixel
  std::int32_t lo = 0, hi = 0;        // source pixels any of them reads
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

Taps MakeTaps(const StretchAxis& axis, int multiple) {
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
  taps.stride = (widest + multiple - 1) / multiple * multiple;
  taps.first.resize(static_cast<std::size_t>(pixels));
  taps.count.resize(static_cast<std::size_t>(pixels));
  taps.weights.assign(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(taps.stride), 0);
  taps.lo = static_cast<std::int32_t>(firsts.empty() ? 0 : firsts.front());
  for (int p = 0; p < pixels; ++p) {
    const auto i = static_cast<std::size_t>(p);
    taps.first[i] = static_cast<std::int32_t>(firsts[i]);
    taps.count[i] = static_cast<std::int32_t>(all[i].size());
    std::copy(all[i].begin(), all[i].end(),
              taps.weights.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(taps.stride)));
    taps.lo = std::min(taps.lo, taps.first[i]);
    taps.hi = std::max(taps.hi, taps.first[i] + taps.count[i]);
  }
  return taps;
}

// --- the portable kernel: the arithmetic the vector kernel must reproduce ---

void VerticalPortable(const std::uint8_t* const* rows, const std::int16_t* weights, int count,
                      int bytes, std::int16_t* mid) {
  for (int i = 0; i < bytes; ++i) {
    std::int32_t acc = 0;
    for (int j = 0; j < count; ++j) acc += weights[j] * rows[j][i];
    mid[i] = static_cast<std::int16_t>((acc + (1 << (kVerticalShift - 1))) >> kVerticalShift);
  }
}

void HorizontalPortable(const std::int16_t* mid, const Taps& taps, std::uint8_t* out, int pixels) {
  for (int p = 0; p < pixels; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const std::int16_t* in = mid + static_cast<std::ptrdiff_t>(taps.first[i] - taps.lo) * 4;
    const std::int16_t* w = taps.weights.data() + i * static_cast<std::size_t>(taps.stride);
    for (int c = 0; c < 4; ++c) {
      std::int32_t acc = 0;
      for (int k = 0; k < taps.stride; ++k) acc += w[k] * in[k * 4 + c];
      out[p * 4 + c] =
          static_cast<std::uint8_t>((acc + (1 << (kHorizontalShift - 1))) >> kHorizontalShift);
    }
  }
}

#if defined(__SSE2__)
// --- the vector kernel: two taps per multiply-add (pmaddwd) ---

std::int32_t WeightPair(std::int16_t w0, std::int16_t w1) {
  return static_cast<std::int32_t>(static_cast<std::uint16_t>(w0) |
                                   (static_cast<std::uint32_t>(static_cast<std::uint16_t>(w1)) << 16));
}

void VerticalVector(const std::uint8_t* const* rows, const std::int16_t* weights, int count,
                    int bytes, std::int16_t* mid) {
  // Rows go in pairs; an odd last row pairs with itself at weight zero.
  const int pairs = (count + 1) / 2;
  const std::uint8_t* pairRows[2 * 64];
  __m128i pairWeights[64];
  if (pairs > 64) return VerticalPortable(rows, weights, count, bytes, mid);
  for (int q = 0; q < pairs; ++q) {
    const bool odd = 2 * q + 1 >= count;
    pairRows[2 * q] = rows[2 * q];
    pairRows[2 * q + 1] = odd ? rows[2 * q] : rows[2 * q + 1];
    pairWeights[q] = _mm_set1_epi32(WeightPair(weights[2 * q], odd ? 0 : weights[2 * q + 1]));
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(1 << (kVerticalShift - 1));
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    for (int q = 0; q < pairs; ++q) {
      const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRows[2 * q] + i));
      const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRows[2 * q + 1] + i));
      const __m128i lo = _mm_unpacklo_epi8(x0, x1), hi = _mm_unpackhi_epi8(x0, x1);
      const __m128i w = pairWeights[q];
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
    }
    a0 = _mm_srai_epi32(_mm_add_epi32(a0, round), kVerticalShift);
    a1 = _mm_srai_epi32(_mm_add_epi32(a1, round), kVerticalShift);
    a2 = _mm_srai_epi32(_mm_add_epi32(a2, round), kVerticalShift);
    a3 = _mm_srai_epi32(_mm_add_epi32(a3, round), kVerticalShift);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + i), _mm_packs_epi32(a0, a1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + i + 8), _mm_packs_epi32(a2, a3));
  }
  if (i < bytes) {
    const std::uint8_t* tail[2 * 64];
    for (int j = 0; j < count; ++j) tail[j] = rows[j] + i;
    VerticalPortable(tail, weights, count, bytes - i, mid + i);
  }
}

void HorizontalVector(const std::int16_t* mid, const Taps& taps, std::uint8_t* out, int pixels) {
  const __m128i round = _mm_set1_epi32(1 << (kHorizontalShift - 1));
  for (int p = 0; p < pixels; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const std::int16_t* in = mid + static_cast<std::ptrdiff_t>(taps.first[i] - taps.lo) * 4;
    const std::int16_t* w = taps.weights.data() + i * static_cast<std::size_t>(taps.stride);
    __m128i acc = _mm_setzero_si128();
    for (int k = 0; k < taps.stride; k += 2) {
      // Two neighbouring pixels, channel by channel: c0 c0' c1 c1' c2 c2' c3 c3'.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k * 4));
      const __m128i pairs = _mm_unpacklo_epi16(v, _mm_unpackhi_epi64(v, v));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs, _mm_set1_epi32(WeightPair(w[k], w[k + 1]))));
    }
    acc = _mm_srai_epi32(_mm_add_epi32(acc, round), kHorizontalShift);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(acc, acc), acc);
    const std::int32_t pixel = _mm_cvtsi128_si32(packed);
    std::memcpy(out + p * 4, &pixel, 4);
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
  const Taps tx = MakeTaps(plan->x, 2);
  const Taps ty = MakeTaps(plan->y, 1);
  [[maybe_unused]] const bool vector = kernel == Kernel::Vector && HasVectorKernel();

  // The source columns any destination pixel reads, plus room for the last
  // tap pair to read zeros instead of past the end.
  const int columns = tx.hi - tx.lo;
  const int bytes = columns * 4;
  std::vector<std::int16_t> mid(static_cast<std::size_t>(columns + tx.stride) * 4, 0);
  const std::int64_t x0 = plan->x.srcLo + tx.lo;
  const int pixels = plan->x.clipHi - plan->x.clipLo;
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(ty.stride));

  for (int y = plan->y.clipLo; y < plan->y.clipHi; ++y) {
    const auto r = static_cast<std::size_t>(y - plan->y.clipLo);
    const int count = ty.count[r];
    for (int j = 0; j < count; ++j)
      rows[static_cast<std::size_t>(j)] = reinterpret_cast<const std::uint8_t*>(
          source.Row(static_cast<int>(plan->y.srcLo + ty.first[r] + j)) + x0);
    const std::int16_t* w = ty.weights.data() + r * static_cast<std::size_t>(ty.stride);
    auto* out = reinterpret_cast<std::uint8_t*>(dest.Row(y) + plan->x.clipLo);
#if defined(__SSE2__)
    if (vector) {
      VerticalVector(rows.data(), w, count, bytes, mid.data());
      HorizontalVector(mid.data(), tx, out, pixels);
      continue;
    }
#endif
    VerticalPortable(rows.data(), w, count, bytes, mid.data());
    HorizontalPortable(mid.data(), tx, out, pixels);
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
