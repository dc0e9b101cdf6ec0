#include "platform/gfx/backdrop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

namespace veltrane::gfx {
namespace {

// The glow's grid: this many cells along the screen's longer side. Each cell
// is the average of its part of the picture; the enlargement spreads it over
// about two cells, so on a 1920-pixel screen the light of a shape reaches
// some 150 pixels around it: colour and light, no detail left.
constexpr int kCellsAlongLongSide = 24;

// Fixed point of the enlargement: levels times 256, weights summing to 2^16.
constexpr int kLevelShift = 8;
constexpr std::uint32_t kWeightOne = 1u << 16;

// The spline is evaluated only at every fourth pixel of each axis, the nodes;
// the pixels between them are blended from the four nodes around them, in
// straight lines along each axis, and rounded once. A cell spans dozens of
// pixels, so the spline bends too little over four of them for the lines to
// show, and a pixel costs a few additions instead of four products.
constexpr int kNodeStep = 4;
// Nodes hold levels times 16; a row between two node rows, times 64; a pixel
// between two nodes, times 256 before its rounding. Every value fits 16 bits.
constexpr int kNodeShift = 4;
constexpr int kPixelShift = 8;
static_assert(kNodeStep == 4 && kPixelShift == kNodeShift + 4,
              "the vector code scales by the node step with a shift of two");

// Column sums of the grid's rows are kept in 16 bits: this many rows of
// bytes fit before they are carried into the cells' totals.
constexpr int kRowsPerCarry = 256;

// The grid as four channels of floats, in the bytes' order (blue first).
struct Grid {
  int w = 0, h = 0;
  std::vector<float> v;
  float* At(int x, int y) { return v.data() + (static_cast<std::size_t>(y) * w + x) * 4; }
};

std::uint32_t MulHigh(std::uint32_t x, std::uint32_t w) { return (x * w) >> 16; }

// The operations the enlargement repeats over the screen, each in a portable
// form and a vector one that computes the same bytes.
struct Ops {
  // sums[i] += the bytes i of `rows` rows from `first` on, `stride` bytes
  // apart, for i in [0, n); at most kRowsPerCarry rows.
  void (*addRows)(const std::uint8_t* first, std::ptrdiff_t stride, int rows, int n,
                  std::uint16_t* sums);
  // Values [0, n) of a node row from four grid rows enlarged across the
  // nodes: each product keeps its high half.
  void (*blendRows)(const std::array<const std::uint16_t*, 4>& rows,
                    const std::array<std::uint16_t, 4>& w, int n, std::uint16_t* out);
  // Values [0, n) of the row of the node row a, at the row's scale, and of
  // the step from it to the next row on the way to node row b: a quarter of
  // b - a at that scale, which may wrap.
  void (*startRows)(const std::uint16_t* a, const std::uint16_t* b, int n, std::uint16_t* row,
                    std::uint16_t* step);
  // row[i] += step[i] for i in [0, n): the next row, by forward differences.
  void (*stepRows)(const std::uint16_t* step, int n, std::uint16_t* row);
  // Pixels [from, to) of a screen row from its row `mixed` of such values
  // (node i at pixel 4i, four values each, up to two nodes past the last
  // pixel's, the last ones only read for pixels dropped).
  void (*fillPixels)(const std::uint16_t* mixed, int from, int to, std::uint8_t* out);
};

void AddRowsPortable(const std::uint8_t* first, std::ptrdiff_t stride, int rows, int n,
                     std::uint16_t* sums) {
  for (int r = 0; r < rows; ++r, first += stride)
    for (int i = 0; i < n; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + first[i]);
}

constexpr std::uint32_t kNodeHalf = 1u << (kLevelShift - kNodeShift - 1);
constexpr std::uint32_t kPixelHalf = 1u << (kPixelShift - 1);

void BlendRowsPortable(const std::array<const std::uint16_t*, 4>& rows,
                       const std::array<std::uint16_t, 4>& w, int n, std::uint16_t* out) {
  for (int i = 0; i < n; ++i) {
    std::uint32_t s = kNodeHalf;
    for (std::size_t k = 0; k < 4; ++k) s += MulHigh(rows[k][i], w[k]);
    out[i] = static_cast<std::uint16_t>(s >> (kLevelShift - kNodeShift));
  }
}

void StartRowsPortable(const std::uint16_t* a, const std::uint16_t* b, int n, std::uint16_t* row,
                       std::uint16_t* step) {
  for (int i = 0; i < n; ++i) {
    row[i] = static_cast<std::uint16_t>(a[i] * kNodeStep);
    step[i] = static_cast<std::uint16_t>(b[i] - a[i]);
  }
}

void StepRowsPortable(const std::uint16_t* step, int n, std::uint16_t* row) {
  for (int i = 0; i < n; ++i) row[i] = static_cast<std::uint16_t>(row[i] + step[i]);
}

void FillPixelsPortable(const std::uint16_t* mixed, int from, int to, std::uint8_t* out) {
  for (int x = from; x < to; ++x) {
    const std::uint16_t* a = mixed + static_cast<std::size_t>(x / kNodeStep) * 4;
    const auto j = static_cast<std::uint32_t>(x % kNodeStep);
    for (std::size_t c = 0; c < 4; ++c)
      out[static_cast<std::size_t>(x) * 4 + c] = static_cast<std::uint8_t>(
          (a[c] * (kNodeStep - j) + a[4 + c] * j + kPixelHalf) >> kPixelShift);
  }
}

constexpr Ops kPortableOps{AddRowsPortable, BlendRowsPortable, StartRowsPortable, StepRowsPortable,
                           FillPixelsPortable};

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("sse2")]] inline __m128i Load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
[[gnu::target("sse2")]] inline void Store(void* p, __m128i v) {
  _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// A strip of 32 columns at a time down all the rows, its sums held in
// registers.
[[gnu::target("sse2")]] void AddRowsSse2(const std::uint8_t* first, std::ptrdiff_t stride, int rows,
                                         int n, std::uint16_t* sums) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m128i s0 = Load(sums + i), s1 = Load(sums + i + 8);
    __m128i s2 = Load(sums + i + 16), s3 = Load(sums + i + 24);
    const std::uint8_t* p = first + i;
    for (int r = 0; r < rows; ++r, p += stride) {
      const __m128i v = Load(p), u = Load(p + 16);
      s0 = _mm_add_epi16(s0, _mm_unpacklo_epi8(v, zero));
      s1 = _mm_add_epi16(s1, _mm_unpackhi_epi8(v, zero));
      s2 = _mm_add_epi16(s2, _mm_unpacklo_epi8(u, zero));
      s3 = _mm_add_epi16(s3, _mm_unpackhi_epi8(u, zero));
    }
    Store(sums + i, s0);
    Store(sums + i + 8, s1);
    Store(sums + i + 16, s2);
    Store(sums + i + 24, s3);
  }
  AddRowsPortable(first + i, stride, rows, n - i, sums + i);
}

// Values [i, i + 8) of a node row.
[[gnu::target("sse2")]] inline __m128i BlendEightSse2(
    const std::array<const std::uint16_t*, 4>& rows, const __m128i* weights, int i) {
  __m128i s = _mm_set1_epi16(kNodeHalf);
  for (std::size_t k = 0; k < 4; ++k)
    s = _mm_add_epi16(s, _mm_mulhi_epu16(Load(rows[k] + i), weights[k]));
  return _mm_srli_epi16(s, kLevelShift - kNodeShift);
}

[[gnu::target("sse2")]] void BlendRowsSse2(const std::array<const std::uint16_t*, 4>& rows,
                                           const std::array<std::uint16_t, 4>& w, int n,
                                           std::uint16_t* out) {
  __m128i weights[4];
  for (std::size_t k = 0; k < 4; ++k) weights[k] = _mm_set1_epi16(static_cast<short>(w[k]));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(out + i, BlendEightSse2(rows, weights, i));
  std::array<const std::uint16_t*, 4> rest{rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i};
  BlendRowsPortable(rest, w, n - i, out + i);
}

[[gnu::target("sse2")]] void StartRowsSse2(const std::uint16_t* a, const std::uint16_t* b, int n,
                                           std::uint16_t* row, std::uint16_t* step) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i va = Load(a + i);
    Store(row + i, _mm_slli_epi16(va, 2));
    Store(step + i, _mm_sub_epi16(Load(b + i), va));
  }
  StartRowsPortable(a + i, b + i, n - i, row + i, step + i);
}

[[gnu::target("sse2")]] void StepRowsSse2(const std::uint16_t* step, int n, std::uint16_t* row) {
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(row + i, _mm_add_epi16(Load(row + i), Load(step + i)));
  StepRowsPortable(step + i, n - i, row + i);
}

// The eight pixels from node x / 4 to the one after the next, by forward
// differences: each pixel its left neighbour plus a quarter of the step
// between the nodes around it (a difference that may wrap; the sums cannot).
// Packed, the pixels come two nodes interleaved and are put in order.
[[gnu::target("sse2")]] inline void PairSse2(const std::uint16_t* mixed, int x, __m128i out[2]) {
  const std::uint16_t* p = mixed + static_cast<std::size_t>(x / kNodeStep) * 4;
  const __m128i v = Load(p), step = _mm_sub_epi16(Load(p + 4), v);
  const __m128i p0 = _mm_add_epi16(_mm_slli_epi16(v, 2), _mm_set1_epi16(kPixelHalf));
  const __m128i p1 = _mm_add_epi16(p0, step), p2 = _mm_add_epi16(p1, step);
  const __m128i p3 = _mm_add_epi16(p2, step);
  const __m128i first = _mm_packus_epi16(_mm_srli_epi16(p0, kPixelShift),
                                         _mm_srli_epi16(p1, kPixelShift));  // a0 b0 a1 b1
  const __m128i second = _mm_packus_epi16(_mm_srli_epi16(p2, kPixelShift),
                                          _mm_srli_epi16(p3, kPixelShift));  // a2 b2 a3 b3
  const __m128i lo = _mm_shuffle_epi32(first, _MM_SHUFFLE(3, 1, 2, 0));      // a0 a1 b0 b1
  const __m128i hi = _mm_shuffle_epi32(second, _MM_SHUFFLE(3, 1, 2, 0));     // a2 a3 b2 b3
  out[0] = _mm_unpacklo_epi64(lo, hi);
  out[1] = _mm_unpackhi_epi64(lo, hi);
}

// A pair the range [from, to) cuts: its halves wholly in the range stored as
// they are, the one an end of the range cuts pixel by pixel.
[[gnu::target("sse2")]] void FillPartSse2(const std::uint16_t* mixed, int x, int from, int to,
                                          std::uint8_t* out) {
  __m128i pixels[2];
  PairSse2(mixed, x, pixels);
  for (int q = 0; q < 2; ++q) {
    const int p = x + q * kNodeStep;
    std::uint8_t* o = out + static_cast<std::size_t>(p) * 4;
    if (p >= from && p + kNodeStep <= to) {
      Store(o, pixels[q]);
    } else if (p + kNodeStep > from && p < to) {
      __m128i v = pixels[q];
      for (int r = 0; r < kNodeStep; ++r, v = _mm_srli_si128(v, 4))
        if (p + r >= from && p + r < to) {
          const int value = _mm_cvtsi128_si32(v);
          std::memcpy(o + r * 4, &value, 4);
        }
    }
  }
}

[[gnu::target("sse2")]] void FillPixelsSse2(const std::uint16_t* mixed, int from, int to,
                                            std::uint8_t* out) {
  constexpr int kPair = 2 * kNodeStep;
  int x = from / kNodeStep * kNodeStep;
  if (x < from) {
    FillPartSse2(mixed, x, from, to, out);
    x += kPair;
  }
  for (; x + kPair <= to; x += kPair) {
    __m128i pixels[2];
    PairSse2(mixed, x, pixels);
    std::uint8_t* o = out + static_cast<std::size_t>(x) * 4;
    Store(o, pixels[0]);
    Store(o + 16, pixels[1]);
  }
  if (x < to) FillPartSse2(mixed, x, from, to, out);
}

constexpr Ops kSse2Ops{AddRowsSse2, BlendRowsSse2, StartRowsSse2, StepRowsSse2, FillPixelsSse2};
#endif

const Ops& OpsFor(detail::Kernel kernel) {
#if defined(__x86_64__) || defined(__i386__)
  // Every vector kernel the processor has implies SSE2, which is all this
  // needs: the enlargement writes about as fast as memory takes it.
  if (kernel != detail::Kernel::Portable && detail::HasKernel(kernel)) return kSse2Ops;
#else
  (void)kernel;
#endif
  return kPortableOps;
}

// Area average of `area` of `dest` (already holding the fitted picture) to
// w x h cells whose edges fall on whole pixels.
Grid AverageToGrid(const Ops& ops, const Bitmap32& dest, IntRect area, int w, int h) {
  Grid g{w, h, std::vector<float>(static_cast<std::size_t>(w) * h * 4)};
  std::vector<int> xs(static_cast<std::size_t>(w) + 1);
  for (int i = 0; i <= w; ++i)
    xs[static_cast<std::size_t>(i)] = static_cast<int>(std::int64_t{i} * area.Width() / w);
  const int bytes = area.Width() * 4;
  std::vector<std::uint16_t> columns(static_cast<std::size_t>(bytes));
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(w) * 4);
  auto carry = [&] {
    for (int i = 0; i < w; ++i)
      for (int x = xs[static_cast<std::size_t>(i)]; x < xs[static_cast<std::size_t>(i) + 1]; ++x)
        for (std::size_t c = 0; c < 4; ++c)
          sums[static_cast<std::size_t>(i) * 4 + c] += columns[static_cast<std::size_t>(x) * 4 + c];
    std::fill(columns.begin(), columns.end(), 0);
  };
  for (int j = 0; j < h; ++j) {
    const int y0 = area.top + static_cast<int>(std::int64_t{j} * area.Height() / h);
    const int y1 = area.top + static_cast<int>(std::int64_t{j + 1} * area.Height() / h);
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = y0; y < y1; y += kRowsPerCarry) {
      ops.addRows(reinterpret_cast<const std::uint8_t*>(dest.Row(y) + area.left),
                  static_cast<std::ptrdiff_t>(dest.Width()) * 4, std::min(kRowsPerCarry, y1 - y),
                  bytes, columns.data());
      carry();
    }
    for (int i = 0; i < w; ++i) {
      const double n = static_cast<double>(y1 - y0) *
                       (xs[static_cast<std::size_t>(i) + 1] - xs[static_cast<std::size_t>(i)]);
      for (int c = 0; c < 4; ++c)
        g.At(i, j)[c] =
            static_cast<float>(static_cast<double>(sums[static_cast<std::size_t>(i) * 4 + c]) / n);
    }
  }
  return g;
}

// One [1 2 1] / 4 pass along each axis, edges repeated: the cells' own
// borders must not show through the enlargement.
void Soften(Grid& g) {
  std::vector<float> line;
  auto pass = [&](int count, int lines, auto at) {
    line.resize(static_cast<std::size_t>(count) * 4);
    for (int l = 0; l < lines; ++l) {
      for (int k = 0; k < count; ++k)
        for (int c = 0; c < 4; ++c) line[static_cast<std::size_t>(k) * 4 + c] = at(k, l)[c];
      for (int k = 0; k < count; ++k) {
        const float* p = &line[static_cast<std::size_t>(std::max(k - 1, 0)) * 4];
        const float* m = &line[static_cast<std::size_t>(k) * 4];
        const float* n = &line[static_cast<std::size_t>(std::min(k + 1, count - 1)) * 4];
        for (int c = 0; c < 4; ++c) at(k, l)[c] = (p[c] + 2 * m[c] + n[c]) / 4;
      }
    }
  };
  pass(g.w, g.h, [&](int k, int l) { return g.At(k, l); });
  pass(g.h, g.w, [&](int k, int l) { return g.At(l, k); });
}

// The uniform cubic B-spline through the cells' centres, at output pixel t
// of `outputs` over `cells` cells: the four cells it reads (clamped to the
// grid) and their weights. Its weights are never negative, so it cannot
// ring, and its curve is smooth to the second derivative, so no crease of
// the grid shows as a band.
struct Spline {
  std::array<int, 4> cell;
  std::array<double, 4> weight;
};
Spline SplineAt(int t, int outputs, int cells) {
  const double u = (t + 0.5) * cells / outputs - 0.5;
  const double f = std::floor(u), s = u - f;
  const double s2 = s * s, s3 = s2 * s;
  Spline out{{},
             {(1 - s) * (1 - s) * (1 - s) / 6, (3 * s3 - 6 * s2 + 4) / 6,
              (-3 * s3 + 3 * s2 + 3 * s + 1) / 6, s3 / 6}};
  for (int k = 0; k < 4; ++k)
    out.cell[static_cast<std::size_t>(k)] = std::clamp(static_cast<int>(f) - 1 + k, 0, cells - 1);
  return out;
}

// Weights in units of 2^-16 rounded through their running sum: never
// negative, summing to exactly one. None reaches one (the spline's largest
// is two thirds), so each fits 16 bits.
std::array<std::uint16_t, 4> FixedWeights(const std::array<double, 4>& w) {
  std::array<std::uint16_t, 4> out{};
  double running = 0;
  std::uint32_t previous = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    running += w[k];
    const std::uint32_t next =
        k == 3 ? kWeightOne : static_cast<std::uint32_t>(std::lround(running * kWeightOne));
    out[k] = static_cast<std::uint16_t>(next - previous);
    previous = next;
  }
  return out;
}

// Fills `dest` outside `keep` with the grid enlarged over the whole of it.
void Enlarge(const Ops& ops, const Grid& g, Bitmap32& dest, IntRect keep) {
  const int width = dest.Width(), height = dest.Height();
  // Nodes up to one past the last pixel of each axis, so every pixel lies
  // between two.
  const int nodesX = (width - 1) / kNodeStep + 2;
  const int values = nodesX * 4;
  // Each grid row enlarged across the nodes once, in levels times 256.
  std::vector<std::vector<std::uint16_t>> across(static_cast<std::size_t>(g.h));
  std::vector<Spline> columns(static_cast<std::size_t>(nodesX));
  for (int i = 0; i < nodesX; ++i)
    columns[static_cast<std::size_t>(i)] = SplineAt(i * kNodeStep, width, g.w);
  for (int j = 0; j < g.h; ++j) {
    std::vector<std::uint16_t>& row = across[static_cast<std::size_t>(j)];
    row.resize(static_cast<std::size_t>(values));
    const float* cells = g.v.data() + static_cast<std::size_t>(j) * g.w * 4;
    for (int i = 0; i < nodesX; ++i) {
      const Spline& s = columns[static_cast<std::size_t>(i)];
      float v[4] = {};
      for (std::size_t k = 0; k < 4; ++k) {
        const float w = static_cast<float>(s.weight[k]) * 256;
        const float* cell = cells + static_cast<std::size_t>(s.cell[k]) * 4;
        for (int c = 0; c < 4; ++c) v[c] += w * cell[c];
      }
      for (int c = 0; c < 4; ++c)
        row[static_cast<std::size_t>(i) * 4 + c] =
            static_cast<std::uint16_t>(std::min(v[c] + 0.5f, 255.0f * 256));  // v >= 0
    }
  }
  // Beside a picture of the screen's full height, a row is needed only up
  // to the node after the left side's last pixel and from the right side's
  // first node on. The vector code reads further, and a node past the last,
  // but only for pixels it drops.
  const bool sidesOnly = keep.top <= 0 && keep.bottom >= height;
  const int leftValues = std::min(values, std::max(0, (keep.left - 1) / kNodeStep + 2) * 4);
  const int rightValue = std::min(values, keep.right / kNodeStep * 4);
  auto forEachPart = [&](auto&& f) {
    if (!sidesOnly) return f(0, values);
    f(0, leftValues);
    f(rightValue, values);
  };
  // Two node rows at a time, above and below the screen row, made when a
  // row outside `keep` first needs them; the row between them, `rowK` rows
  // below the upper one, and the step to the next.
  const auto padded = static_cast<std::size_t>(values + 8);
  std::vector<std::uint16_t> above(padded), below(padded), row(padded), step(padded);
  int aboveIndex = -1, rowK = 0;
  auto makeNodeRow = [&](int n, std::vector<std::uint16_t>& out) {
    const Spline s = SplineAt(n * kNodeStep, height, g.h);
    const std::array<std::uint16_t, 4> w = FixedWeights(s.weight);
    forEachPart([&](int from, int to) {
      const std::array<const std::uint16_t*, 4> rows{
          across[static_cast<std::size_t>(s.cell[0])].data() + from,
          across[static_cast<std::size_t>(s.cell[1])].data() + from,
          across[static_cast<std::size_t>(s.cell[2])].data() + from,
          across[static_cast<std::size_t>(s.cell[3])].data() + from};
      ops.blendRows(rows, w, to - from, out.data() + from);
    });
  };
  for (int y = 0; y < height; ++y) {
    const bool band = y >= keep.top && y < keep.bottom;
    if (band && keep.left <= 0 && keep.right >= width) continue;
    const int n = y / kNodeStep;
    if (aboveIndex != n) {
      if (aboveIndex >= 0 && aboveIndex + 1 == n)
        above.swap(below);
      else
        makeNodeRow(n, above);
      makeNodeRow(n + 1, below);
      aboveIndex = n;
      forEachPart([&](int from, int to) {
        ops.startRows(above.data() + from, below.data() + from, to - from, row.data() + from,
                      step.data() + from);
      });
      rowK = 0;
    }
    for (; rowK < y % kNodeStep; ++rowK)
      forEachPart([&](int from, int to) {
        ops.stepRows(step.data() + from, to - from, row.data() + from);
      });
    auto* out = reinterpret_cast<std::uint8_t*>(dest.Row(y));
    if (band) {
      ops.fillPixels(row.data(), 0, keep.left, out);
      ops.fillPixels(row.data(), keep.right, width, out);
    } else {
      ops.fillPixels(row.data(), 0, width, out);
    }
  }
}

// The centred part of `fit` in the screen's proportions: the part of the
// picture that, enlarged to cover the screen, shows on it.
IntRect CoverPart(IntRect fit, int screenW, int screenH) {
  const std::int64_t fw = fit.Width(), fh = fit.Height();
  std::int64_t w = fw, h = fh;
  if (fw * screenH < fh * screenW)
    h = std::clamp<std::int64_t>((2 * fw * screenH + screenW) / (2 * screenW), 1, fh);
  else
    w = std::clamp<std::int64_t>((2 * fh * screenW + screenH) / (2 * screenH), 1, fw);
  const int left = fit.left + static_cast<int>((fw - w) / 2);
  const int top = fit.top + static_cast<int>((fh - h) / 2);
  return {left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

}  // namespace

IntRect FitInside(int pictureW, int pictureH, int screenW, int screenH) {
  if (pictureW <= 0 || pictureH <= 0 || screenW <= 0 || screenH <= 0) return {};
  const std::int64_t pw = pictureW, ph = pictureH, sw = screenW, sh = screenH;
  std::int64_t w = sw, h = sh;
  if (pw * sh < ph * sw) {
    // Full height; the width short of the screen by less than a pixel fills it.
    if (sw * ph - pw * sh >= ph) w = std::max<std::int64_t>((2 * pw * sh + ph) / (2 * ph), 1);
  } else if (pw * sh > ph * sw) {
    if (sh * pw - ph * sw >= pw) h = std::max<std::int64_t>((2 * ph * sw + pw) / (2 * pw), 1);
  }
  const int left = static_cast<int>((sw - w) / 2), top = static_cast<int>((sh - h) / 2);
  return {left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

namespace detail {

void DrawWholePictureWith(Kernel kernel, Bitmap32& dest, const Bitmap32& picture,
                          Sampling sampling) {
  const int width = dest.Width(), height = dest.Height();
  const IntRect fit = FitInside(picture.Width(), picture.Height(), width, height);
  if (fit.Width() <= 0 || fit.Height() <= 0) return;
  Stretch(sampling, dest, fit, picture, {0, 0, picture.Width(), picture.Height()});
  if (fit == IntRect{0, 0, width, height}) return;

  const Ops& ops = OpsFor(kernel);
  const IntRect cover = CoverPart(fit, width, height);
  const int cell = std::max(1, std::max(width, height) / kCellsAlongLongSide);
  const int gw = std::clamp((width + cell / 2) / cell, 1, cover.Width());
  const int gh = std::clamp((height + cell / 2) / cell, 1, cover.Height());
  Grid grid = AverageToGrid(ops, dest, cover, gw, gh);
  Soften(grid);
  for (std::size_t i = 0; i < grid.v.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c) grid.v[i + c] *= static_cast<float>(kBackdropBrightness);
  Enlarge(ops, grid, dest, fit);
}

}  // namespace detail

void DrawWholePicture(Bitmap32& dest, const Bitmap32& picture, Sampling sampling) {
  detail::DrawWholePictureWith(detail::FastestKernel(), dest, picture, sampling);
}

}  // namespace veltrane::gfx
