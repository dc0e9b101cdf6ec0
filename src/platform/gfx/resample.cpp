#include "platform/gfx/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/gfx/stretch.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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

// --- the portable kernel: the arithmetic the vector kernels must reproduce ---

std::uint16_t MulHigh(unsigned x, unsigned w) { return static_cast<std::uint16_t>((x * w) >> 16); }

// Bytes [from, bytes) of the rows; the vector kernels finish their rows here.
void VerticalPortable(const std::uint8_t* const* rows, const std::uint16_t* weights, int count,
                      int from, int bytes, std::uint16_t* mid) {
  for (int i = from; i < bytes; ++i) {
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

// The horizontal pass laid out for the lanes of a vector kernel that draws
// `group` destination pixels at a time: where each pixel's taps start in the
// middle row, and the weights in the order the kernel reads them. Pixels past
// the last repeat it, so every group is whole.
template <typename Lanes>
struct Layout {
  std::vector<std::int32_t> offsets;  // in channels
  std::vector<Lanes> weights;
};

// SSE2, per pair of destination pixels and tap: the left pixel's weight in
// the low four lanes, the right one's in the high four. Read with unaligned
// loads, as every vector here: the 32-bit heap hands out blocks on 8 bytes
// only, whatever alignment a type asks of plain `new`.
struct Lanes8 {
  std::uint16_t v[8];
};
// AVX2, per group of four destination pixels and pair of adjacent taps: one
// vector for the first and third pixels, one for the second and fourth; in
// each 128-bit half, the pixel's weight of the even tap in the low four lanes
// and of the odd tap in the high four.
struct Lanes16 {
  std::uint16_t v[16];
};

int TapPairs(const Taps& taps) { return (taps.stride + 1) / 2; }

std::uint16_t WeightOf(const Taps& taps, int pixels, int p, int k) {
  if (k >= taps.stride) return 0;
  const auto i = static_cast<std::size_t>(std::min(p, pixels - 1));
  return taps.weights[i * static_cast<std::size_t>(taps.stride) + static_cast<std::size_t>(k)];
}

std::vector<std::int32_t> Offsets(const Taps& taps, int pixels, int group) {
  std::vector<std::int32_t> out(static_cast<std::size_t>((pixels + group - 1) / group * group));
  for (std::size_t p = 0; p < out.size(); ++p)
    out[p] = (taps.first[std::min(p, static_cast<std::size_t>(pixels - 1))] - taps.lo) * 4;
  return out;
}

Layout<Lanes8> PairLayout(const Taps& taps, int pixels) {
  const int pairs = (pixels + 1) / 2;
  Layout<Lanes8> out{Offsets(taps, pixels, 2),
                     std::vector<Lanes8>(static_cast<std::size_t>(pairs * taps.stride))};
  for (int q = 0; q < pairs; ++q)
    for (int k = 0; k < taps.stride; ++k) {
      Lanes8& lanes = out.weights[static_cast<std::size_t>(q * taps.stride + k)];
      std::fill(lanes.v, lanes.v + 4, WeightOf(taps, pixels, 2 * q, k));
      std::fill(lanes.v + 4, lanes.v + 8, WeightOf(taps, pixels, 2 * q + 1, k));
    }
  return out;
}

Layout<Lanes16> QuadLayout(const Taps& taps, int pixels) {
  const int groups = (pixels + 3) / 4, pairs = TapPairs(taps);
  Layout<Lanes16> out{Offsets(taps, pixels, 4),
                      std::vector<Lanes16>(static_cast<std::size_t>(groups * pairs * 2))};
  for (int g = 0; g < groups; ++g)
    for (int j = 0; j < pairs; ++j)
      for (int h = 0; h < 2; ++h) {
        Lanes16& lanes = out.weights[static_cast<std::size_t>((g * pairs + j) * 2 + h)];
        for (int half = 0; half < 2; ++half) {
          const int p = 4 * g + h + 2 * half;
          std::fill(lanes.v + 8 * half, lanes.v + 8 * half + 4, WeightOf(taps, pixels, p, 2 * j));
          std::fill(lanes.v + 8 * half + 4, lanes.v + 8 * half + 8,
                    WeightOf(taps, pixels, p, 2 * j + 1));
        }
      }
  return out;
}

#if defined(__x86_64__) || defined(__i386__)
// --- SSE2: eight 16-bit channels per multiply (pmulhuw) ---

// kRows > 0: that many rows, their pointers and weights held in registers;
// 0: `count` rows.
template <int kRows>
[[gnu::target("sse2")]] void VerticalSse2N(const std::uint8_t* const* rows,
                                           const std::uint16_t* weights, int count, int bytes,
                                           std::uint16_t* mid) {
  constexpr int kHeld = kRows > 0 ? kRows : 1;
  const int n = kRows > 0 ? kRows : count;
  const std::uint8_t* held[kHeld];
  __m128i heldWeights[kHeld];
  for (int j = 0; j < kHeld; ++j) {
    held[j] = rows[j];
    heldWeights[j] = _mm_set1_epi16(static_cast<short>(weights[j]));
  }
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    __m128i lo = zero, hi = zero;
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) {
      const __m128i x =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>((kRows > 0 ? held[j] : rows[j]) + i));
      const __m128i w = kRows > 0 ? heldWeights[j] : _mm_set1_epi16(static_cast<short>(weights[j]));
      // Unpacked under a zero byte: x * 256 in each 16-bit lane.
      lo = _mm_add_epi16(lo, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, x), w));
      hi = _mm_add_epi16(hi, _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, x), w));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + i), _mm_slli_epi16(lo, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + i + 8), _mm_slli_epi16(hi, 1));
  }
  VerticalPortable(rows, weights, count, i, bytes, mid);
}

[[gnu::target("sse2")]] void VerticalSse2(const std::uint8_t* const* rows,
                                          const std::uint16_t* weights, int count, int bytes,
                                          std::uint16_t* mid) {
  switch (count) {
    case 1:
      return VerticalSse2N<1>(rows, weights, count, bytes, mid);
    case 2:
      return VerticalSse2N<2>(rows, weights, count, bytes, mid);
    case 3:
      return VerticalSse2N<3>(rows, weights, count, bytes, mid);
    case 4:
      return VerticalSse2N<4>(rows, weights, count, bytes, mid);
    default:
      return VerticalSse2N<0>(rows, weights, count, bytes, mid);
  }
}

// kTaps > 0: the taps' stride, a loop the compiler unrolls; 0: any stride.
template <int kTaps>
[[gnu::target("sse2")]] void HorizontalSse2N(const std::uint16_t* mid, int stride,
                                             const Layout<Lanes8>& layout, int start,
                                             std::uint8_t* out, int pixels) {
  const int n = kTaps > 0 ? kTaps : stride;
  const __m128i init = _mm_set1_epi16(static_cast<short>(start));
  for (int p = 0; p < pixels; p += 2) {
    const std::uint16_t* inA = mid + layout.offsets[static_cast<std::size_t>(p)];
    const std::uint16_t* inB = mid + layout.offsets[static_cast<std::size_t>(p + 1)];
    const Lanes8* w = layout.weights.data() + static_cast<std::ptrdiff_t>(p / 2) * stride;
    __m128i acc = init;
    for (int k = 0; k < n; ++k) {
      // The left pixel's four channels low, the right one's high.
      const __m128i v = _mm_castps_si128(_mm_loadh_pi(
          _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(inA + k * 4))),
          reinterpret_cast<const __m64*>(inB + k * 4)));
      acc = _mm_add_epi16(
          acc, _mm_mulhi_epu16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w[k].v))));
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

[[gnu::target("sse2")]] void HorizontalSse2(const std::uint16_t* mid, int stride,
                                            const Layout<Lanes8>& layout, int start,
                                            std::uint8_t* out, int pixels) {
  switch (stride) {
    case 1:
      return HorizontalSse2N<1>(mid, stride, layout, start, out, pixels);
    case 2:
      return HorizontalSse2N<2>(mid, stride, layout, start, out, pixels);
    case 3:
      return HorizontalSse2N<3>(mid, stride, layout, start, out, pixels);
    case 4:
      return HorizontalSse2N<4>(mid, stride, layout, start, out, pixels);
    default:
      return HorizontalSse2N<0>(mid, stride, layout, start, out, pixels);
  }
}

// --- AVX2: sixteen channels per multiply ---

// kRows > 0: that many rows, their pointers and weights held in registers;
// 0: `count` rows.
template <int kRows>
[[gnu::target("avx2")]] void VerticalAvx2N(const std::uint8_t* const* rows,
                                           const std::uint16_t* weights, int count, int bytes,
                                           std::uint16_t* mid) {
  constexpr int kHeld = kRows > 0 ? kRows : 1;
  const int n = kRows > 0 ? kRows : count;
  const std::uint8_t* held[kHeld];
  __m256i heldWeights[kHeld];
  for (int j = 0; j < kHeld; ++j) {
    held[j] = rows[j];
    heldWeights[j] = _mm256_set1_epi16(static_cast<short>(weights[j]));
  }
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 32 <= bytes; i += 32) {
    __m256i lo = zero, hi = zero;
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) {
      const __m256i x =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>((kRows > 0 ? held[j] : rows[j]) + i));
      const __m256i w =
          kRows > 0 ? heldWeights[j] : _mm256_set1_epi16(static_cast<short>(weights[j]));
      // Unpacked under a zero byte: x * 256 in each 16-bit lane.
      lo = _mm256_add_epi16(lo, _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, x), w));
      hi = _mm256_add_epi16(hi, _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, x), w));
    }
    // Unpacking works within 128-bit halves: `lo` holds bytes 0-7 and
    // 16-23, `hi` bytes 8-15 and 24-31.
    lo = _mm256_slli_epi16(lo, 1);
    hi = _mm256_slli_epi16(hi, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mid + i),
                        _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mid + i + 16),
                        _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  VerticalPortable(rows, weights, count, i, bytes, mid);
}

[[gnu::target("avx2")]] void VerticalAvx2(const std::uint8_t* const* rows,
                                          const std::uint16_t* weights, int count, int bytes,
                                          std::uint16_t* mid) {
  switch (count) {
    case 1:
      return VerticalAvx2N<1>(rows, weights, count, bytes, mid);
    case 2:
      return VerticalAvx2N<2>(rows, weights, count, bytes, mid);
    case 3:
      return VerticalAvx2N<3>(rows, weights, count, bytes, mid);
    case 4:
      return VerticalAvx2N<4>(rows, weights, count, bytes, mid);
    default:
      return VerticalAvx2N<0>(rows, weights, count, bytes, mid);
  }
}

[[gnu::target("avx2")]] inline __m256i LoadTwo(const std::uint16_t* low,
                                               const std::uint16_t* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Four destination pixels at a time, each reading its taps two by two: one
// 128-bit load is two adjacent source pixels' channels.
// kPairs > 0: that many pairs of taps, a loop the compiler unrolls; 0: any.
template <int kPairs>
[[gnu::target("avx2")]] void HorizontalAvx2N(const std::uint16_t* mid, int tapPairs,
                                             const Layout<Lanes16>& layout, int start,
                                             std::uint8_t* out, int pixels) {
  const int pairs = kPairs > 0 ? kPairs : tapPairs;
  const __m256i init = _mm256_set1_epi16(static_cast<short>(start));
  const std::int32_t* o = layout.offsets.data();
  const Lanes16* w = layout.weights.data();
  for (int p = 0; p < pixels; p += 4, o += 4, w += 2 * pairs) {
    const std::uint16_t* in[4] = {mid + o[0], mid + o[1], mid + o[2], mid + o[3]};
    __m256i ac = _mm256_setzero_si256(), bd = _mm256_setzero_si256();
    for (int j = 0; j < pairs; ++j) {
      const __m256i wac = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w[2 * j].v));
      const __m256i wbd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w[2 * j + 1].v));
      ac = _mm256_add_epi16(ac, _mm256_mulhi_epu16(LoadTwo(in[0] + 8 * j, in[2] + 8 * j), wac));
      bd = _mm256_add_epi16(bd, _mm256_mulhi_epu16(LoadTwo(in[1] + 8 * j, in[3] + 8 * j), wbd));
    }
    // Even taps' sums beside odd ones': [a, b | c, d] once added.
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_unpacklo_epi64(ac, bd), _mm256_unpackhi_epi64(ac, bd)), init);
    const __m256i shifted = _mm256_srli_epi16(sum, kOutShift);
    // Packing works within halves too: a, b in the first 64 bits, c, d in the third.
    const __m128i bytes = _mm256_castsi256_si128(
        _mm256_permute4x64_epi64(_mm256_packus_epi16(shifted, shifted), 0x08));
    if (p + 4 <= pixels) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p * 4), bytes);
    } else {
      std::uint8_t tail[16];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(tail), bytes);
      std::memcpy(out + p * 4, tail, static_cast<std::size_t>(pixels - p) * 4);
    }
  }
}

[[gnu::target("avx2")]] void HorizontalAvx2(const std::uint16_t* mid, int tapPairs,
                                            const Layout<Lanes16>& layout, int start,
                                            std::uint8_t* out, int pixels) {
  switch (tapPairs) {
    case 1:
      return HorizontalAvx2N<1>(mid, tapPairs, layout, start, out, pixels);
    case 2:
      return HorizontalAvx2N<2>(mid, tapPairs, layout, start, out, pixels);
    case 3:
      return HorizontalAvx2N<3>(mid, tapPairs, layout, start, out, pixels);
    default:
      return HorizontalAvx2N<0>(mid, tapPairs, layout, start, out, pixels);
  }
}
#endif

// Splitting the rows between two threads pays once a stretch takes a few
// milliseconds; below that, starting a thread costs about what it saves.
constexpr std::int64_t kSplitPixels = std::int64_t{1} << 18;

// One stretch, planned: any range of its destination rows can be drawn on
// its own, so two threads can share them.
struct Job {
  detail::Kernel kernel;
  bool precise;
  const StretchPlan& plan;
  const Bitmap32& source;
  Bitmap32& dest;
  Taps tx, ty;
  int columns, pixels;
  std::int64_t x0;
  Layout<Lanes8> pairs;
  Layout<Lanes16> quads;

  // Each thread's own: the middle row (the source columns any destination
  // pixel reads, plus room for the last zero-weighted taps, two by two in the
  // AVX2 kernel, to read zeros instead of past the end) and the source rows
  // of the current destination row. Made before any thread starts, so a
  // thread never allocates.
  struct Scratch {
    std::vector<std::uint16_t> mid;
    std::vector<const std::uint8_t*> rows;
  };
  Scratch MakeScratch() const {
    return {std::vector<std::uint16_t>(static_cast<std::size_t>(columns + tx.stride + 1) * 4, 0),
            std::vector<const std::uint8_t*>(static_cast<std::size_t>(ty.stride))};
  }

  void Rows(int y0, int y1, Scratch& scratch) const {
    const int bytes = columns * 4;
    std::uint16_t* mid = scratch.mid.data();
    const std::uint8_t** rowPointers = scratch.rows.data();
    for (int y = y0; y < y1; ++y) {
      const auto r = static_cast<std::size_t>(y - plan.y.clipLo);
      const int count = ty.count[r];
      for (int j = 0; j < count; ++j)
        rowPointers[j] = reinterpret_cast<const std::uint8_t*>(
            source.Row(static_cast<int>(plan.y.srcLo + ty.first[r] + j)) + x0);
      const std::uint16_t* w = ty.weights.data() + r * static_cast<std::size_t>(ty.stride);
      const int start = kRoundingHalf + TruncationAllowance(count, tx.stride);
      auto* out = reinterpret_cast<std::uint8_t*>(dest.Row(y) + plan.x.clipLo);
      if (precise) {
        VerticalPrecise(rowPointers, w, count, bytes, mid);
        HorizontalPrecise(mid, tx, out, pixels);
        continue;
      }
      switch (kernel) {
#if defined(__x86_64__) || defined(__i386__)
        case detail::Kernel::Avx2:
          VerticalAvx2(rowPointers, w, count, bytes, mid);
          HorizontalAvx2(mid, TapPairs(tx), quads, start, out, pixels);
          continue;
        case detail::Kernel::Sse2:
          VerticalSse2(rowPointers, w, count, bytes, mid);
          HorizontalSse2(mid, tx.stride, pairs, start, out, pixels);
          continue;
#endif
        default:
          VerticalPortable(rowPointers, w, count, 0, bytes, mid);
          HorizontalPortable(mid, tx, start, out, pixels);
      }
    }
  }
};

}  // namespace

namespace detail {

bool HasKernel(Kernel kernel) {
  switch (kernel) {
    case Kernel::Portable:
      return true;
#if defined(__x86_64__) || defined(__i386__)
    case Kernel::Sse2:
      return __builtin_cpu_supports("sse2");
    case Kernel::Avx2:
      return __builtin_cpu_supports("avx2");
#endif
    default:
      return false;
  }
}

Kernel FastestKernel() {
  static const Kernel fastest = HasKernel(Kernel::Avx2)   ? Kernel::Avx2
                                : HasKernel(Kernel::Sse2) ? Kernel::Sse2
                                                          : Kernel::Portable;
  return fastest;
}

void StretchSmoothWith(Kernel kernel, int threads, Bitmap32& dest, IntRect dst,
                       const Bitmap32& source, IntRect src) {
  const std::optional<StretchPlan> plan = PlanStretch(dest, dst, source, src);
  if (!plan) return;
  if (!HasKernel(kernel)) kernel = Kernel::Portable;
  Job job{kernel, false, *plan, source, dest, MakeTaps(plan->x), MakeTaps(plan->y),
          0,      0,     0,     {},     {}};
  job.precise = job.tx.stride + job.ty.stride > kMaxFastTaps;
  job.columns = job.tx.hi - job.tx.lo;
  job.pixels = plan->x.clipHi - plan->x.clipLo;
  job.x0 = plan->x.srcLo + job.tx.lo;
  if (!job.precise && kernel == Kernel::Sse2) job.pairs = PairLayout(job.tx, job.pixels);
  if (!job.precise && kernel == Kernel::Avx2) job.quads = QuadLayout(job.tx, job.pixels);

  const int y0 = plan->y.clipLo, y1 = plan->y.clipHi;
  Job::Scratch scratch = job.MakeScratch();
  if (threads < 2 || std::int64_t{job.pixels} * (y1 - y0) < kSplitPixels) {
    job.Rows(y0, y1, scratch);
    return;
  }
  // The lower half on a second thread, with its own middle row; if no thread
  // can be had, this one draws both halves.
  const int split = y0 + (y1 - y0) / 2;
  Job::Scratch other = job.MakeScratch();
  std::thread helper;
  try {
    helper = std::thread([&job, &other, split, y1] { job.Rows(split, y1, other); });
  } catch (const std::system_error&) {
    job.Rows(split, y1, other);
  }
  job.Rows(y0, split, scratch);
  if (helper.joinable()) helper.join();
}

}  // namespace detail

void StretchSmooth(Bitmap32& dest, IntRect dst, const Bitmap32& source, IntRect src) {
  static const int threads = std::thread::hardware_concurrency() >= 2 ? 2 : 1;
  detail::StretchSmoothWith(detail::FastestKernel(), threads, dest, dst, source, src);
}

void Stretch(Sampling sampling, Bitmap32& dest, IntRect dst, const Bitmap32& source, IntRect src) {
  if (sampling == Sampling::Smooth)
    StretchSmooth(dest, dst, source, src);
  else
    StretchNearest(dest, dst, source, src);
}

}  // namespace veltrane::gfx
