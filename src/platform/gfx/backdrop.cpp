#include "platform/gfx/backdrop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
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

// The grid as four channels of floats, in the bytes' order (blue first).
struct Grid {
  int w = 0, h = 0;
  std::vector<float> v;
  float* At(int x, int y) { return v.data() + (static_cast<std::size_t>(y) * w + x) * 4; }
};

// Area average of `area` of `dest` (already holding the fitted picture) to
// w x h cells whose edges fall on whole pixels.
Grid AverageToGrid(const Bitmap32& dest, IntRect area, int w, int h) {
  Grid g{w, h, std::vector<float>(static_cast<std::size_t>(w) * h * 4)};
  std::vector<int> xs(static_cast<std::size_t>(w) + 1);
  for (int i = 0; i <= w; ++i)
    xs[static_cast<std::size_t>(i)] =
        area.left + static_cast<int>(std::int64_t{i} * area.Width() / w);
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(w) * 4);
  for (int j = 0; j < h; ++j) {
    const int y0 = area.top + static_cast<int>(std::int64_t{j} * area.Height() / h);
    const int y1 = area.top + static_cast<int>(std::int64_t{j + 1} * area.Height() / h);
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = y0; y < y1; ++y) {
      const Color32* row = dest.Row(y);
      for (int i = 0; i < w; ++i) {
        std::uint64_t* s = sums.data() + static_cast<std::size_t>(i) * 4;
        std::uint32_t b = 0, gr = 0, r = 0, a = 0;
        for (int x = xs[static_cast<std::size_t>(i)]; x < xs[static_cast<std::size_t>(i) + 1];
             ++x) {
          const Color32 c = row[x];
          b += BlueOf(c), gr += GreenOf(c), r += RedOf(c), a += AlphaOf(c);
        }
        s[0] += b, s[1] += gr, s[2] += r, s[3] += a;
      }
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

std::uint32_t MulHigh(std::uint32_t x, std::uint32_t w) { return (x * w) >> 16; }

// Bytes [from, to) of one output row from four enlarged grid rows: each
// product keeps its high half, so the vector code below computes the same.
void BlendRows(const std::array<const std::uint16_t*, 4>& rows,
               const std::array<std::uint16_t, 4>& w, int from, int to, std::uint8_t* out) {
  int i = from;
#if defined(__SSE2__)
  const __m128i w0 = _mm_set1_epi16(static_cast<short>(w[0]));
  const __m128i w1 = _mm_set1_epi16(static_cast<short>(w[1]));
  const __m128i w2 = _mm_set1_epi16(static_cast<short>(w[2]));
  const __m128i w3 = _mm_set1_epi16(static_cast<short>(w[3]));
  const __m128i half = _mm_set1_epi16(1 << (kLevelShift - 1));
  auto load = [](const std::uint16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  for (; i + 8 <= to; i += 8) {
    __m128i s = _mm_mulhi_epu16(load(rows[0] + i), w0);
    s = _mm_add_epi16(s, _mm_mulhi_epu16(load(rows[1] + i), w1));
    s = _mm_add_epi16(s, _mm_mulhi_epu16(load(rows[2] + i), w2));
    s = _mm_add_epi16(s, _mm_mulhi_epu16(load(rows[3] + i), w3));
    s = _mm_srli_epi16(_mm_add_epi16(s, half), kLevelShift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(s, s));
  }
#endif
  for (; i < to; ++i) {
    std::uint32_t s = 0;
    for (std::size_t k = 0; k < 4; ++k) s += MulHigh(rows[k][i], w[k]);
    out[i] = static_cast<std::uint8_t>((s + (1u << (kLevelShift - 1))) >> kLevelShift);
  }
}

// Fills `dest` outside `keep` with the grid enlarged over the whole of it.
void Enlarge(const Grid& g, Bitmap32& dest, IntRect keep) {
  const int width = dest.Width(), height = dest.Height();
  // Each grid row enlarged across the screen once, in levels times 256.
  std::vector<std::vector<std::uint16_t>> across(static_cast<std::size_t>(g.h));
  std::vector<Spline> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = SplineAt(x, width, g.w);
  for (int j = 0; j < g.h; ++j) {
    std::vector<std::uint16_t>& row = across[static_cast<std::size_t>(j)];
    row.resize(static_cast<std::size_t>(width) * 4);
    const float* cells = g.v.data() + static_cast<std::size_t>(j) * g.w * 4;
    for (int x = 0; x < width; ++x) {
      const Spline& s = columns[static_cast<std::size_t>(x)];
      for (int c = 0; c < 4; ++c) {
        double v = 0;
        for (std::size_t k = 0; k < 4; ++k)
          v += s.weight[k] * cells[static_cast<std::size_t>(s.cell[k]) * 4 + c];
        row[static_cast<std::size_t>(x) * 4 + c] =
            static_cast<std::uint16_t>(std::min(v * 256 + 0.5, 255.0 * 256));  // v >= 0
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    const Spline s = SplineAt(y, height, g.h);
    const std::array<const std::uint16_t*, 4> rows{
        across[static_cast<std::size_t>(s.cell[0])].data(),
        across[static_cast<std::size_t>(s.cell[1])].data(),
        across[static_cast<std::size_t>(s.cell[2])].data(),
        across[static_cast<std::size_t>(s.cell[3])].data()};
    const std::array<std::uint16_t, 4> w = FixedWeights(s.weight);
    auto* out = reinterpret_cast<std::uint8_t*>(dest.Row(y));
    if (y >= keep.top && y < keep.bottom) {
      BlendRows(rows, w, 0, keep.left * 4, out);
      BlendRows(rows, w, keep.right * 4, width * 4, out);
    } else {
      BlendRows(rows, w, 0, width * 4, out);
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

void DrawWholePicture(Bitmap32& dest, const Bitmap32& picture, Sampling sampling) {
  const int width = dest.Width(), height = dest.Height();
  const IntRect fit = FitInside(picture.Width(), picture.Height(), width, height);
  if (fit.Width() <= 0 || fit.Height() <= 0) return;
  Stretch(sampling, dest, fit, picture, {0, 0, picture.Width(), picture.Height()});
  if (fit == IntRect{0, 0, width, height}) return;

  const IntRect cover = CoverPart(fit, width, height);
  const int cell = std::max(1, std::max(width, height) / kCellsAlongLongSide);
  const int gw = std::clamp((width + cell / 2) / cell, 1, cover.Width());
  const int gh = std::clamp((height + cell / 2) / cell, 1, cover.Height());
  Grid grid = AverageToGrid(dest, cover, gw, gh);
  Soften(grid);
  for (std::size_t i = 0; i < grid.v.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c) grid.v[i + c] *= static_cast<float>(kBackdropBrightness);
  Enlarge(grid, dest, fit);
}

}  // namespace veltrane::gfx
