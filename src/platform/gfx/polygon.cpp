#include "platform/gfx/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veltrane::gfx {
namespace {

constexpr int kSubSamples = 8;  // per pixel, in each direction
constexpr double kFixedOne = 65536.0;

// Edges in 16.16 units held as doubles: every rounded fixed-point value is an
// integer a double holds exactly, and nothing overflows for far-off vertices.
struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
};

int DivRound255(unsigned v) { return static_cast<int>((v + 127) / 255); }

}  // namespace

// Straight-alpha "over": with a = colour alpha x coverage and d = destination
// alpha (both 0..1), the result alpha is a + d(1 - a) and each channel is
// (c*a + dc*d*(1 - a)) / result alpha, rounded to nearest. Done in integers
// scaled by 255^2 so an opaque colour at full coverage lands exactly.
Color32 BlendOver(Color32 dest, Color32 color, unsigned coverage255) {
  const unsigned a =
      static_cast<unsigned>(DivRound255(AlphaOf(color) * std::min(coverage255, 255u)));
  if (a == 0) return dest;
  if (a == 255) return color | 0xFF000000u;
  const unsigned da = AlphaOf(dest);
  const unsigned srcWeight = a * 255;            // colour weight, scaled by 255^2
  const unsigned dstWeight = da * (255 - a);     // destination weight, same scale
  const unsigned total = srcWeight + dstWeight;  // result alpha x 255, > 0 here
  auto channel = [&](std::uint8_t c, std::uint8_t dc) {
    return static_cast<std::uint8_t>((c * srcWeight + dc * dstWeight + total / 2) / total);
  };
  return Argb(static_cast<std::uint8_t>(DivRound255(total)), channel(RedOf(color), RedOf(dest)),
              channel(GreenOf(color), GreenOf(dest)), channel(BlueOf(color), BlueOf(dest)));
}

void FillPolygonAA(Bitmap32& dest, const std::vector<FloatPoint>& vertices, Color32 color) {
  if (dest.Empty() || vertices.size() < 3 || AlphaOf(color) == 0) return;

  std::vector<Edge> edges;
  edges.reserve(vertices.size());
  double minY = INFINITY, maxY = -INFINITY;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const FloatPoint& p = vertices[i];
    const FloatPoint& q = vertices[(i + 1) % vertices.size()];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // Rounds halves to even under the default floating-point environment.
    const double px = std::nearbyint(double{p.x} * kFixedOne);
    const double py = std::nearbyint(double{p.y} * kFixedOne);
    const double qx = std::nearbyint(double{q.x} * kFixedOne);
    const double qy = std::nearbyint(double{q.y} * kFixedOne);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
    if (py == qy) continue;  // horizontal edges never cross a sample row
    edges.push_back(py < qy ? Edge{px, py, qx, qy} : Edge{qx, qy, px, py});
  }
  if (edges.empty()) return;

  const int width = dest.Width();
  const int height = dest.Height();
  const int firstRow =
      static_cast<int>(std::clamp(std::floor(minY / kFixedOne), 0.0, double(height)));
  const int endRow = static_cast<int>(std::clamp(std::ceil(maxY / kFixedOne), 0.0, double(height)));
  const std::int64_t sampleCols = std::int64_t{width} * kSubSamples;

  std::vector<int> hits(static_cast<std::size_t>(width), 0);
  std::vector<double> crossings;
  for (int row = firstRow; row < endRow; ++row) {
    int touchedLo = width, touchedHi = 0;
    for (int k = 0; k < kSubSamples; ++k) {
      // Sample rows sit at the centres of the eight sub-rows.
      const double sy = (row + (k + 0.5) / kSubSamples) * kFixedOne;
      crossings.clear();
      for (const Edge& e : edges) {
        if (sy < e.y0 || sy >= e.y1) continue;
        crossings.push_back((e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0)) / kFixedOne);
      }
      std::sort(crossings.begin(), crossings.end());
      // Even-odd: every other pair of crossings bounds an inside span. Sample
      // column j sits at (j + 0.5) / 8 and is inside when xa <= it < xb.
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        auto firstSample = [&](double x) {
          const double clamped = std::clamp(x * kSubSamples - 0.5, -1.0, double(sampleCols));
          return static_cast<std::int64_t>(std::ceil(clamped));
        };
        const std::int64_t j0 = std::max<std::int64_t>(firstSample(crossings[i]), 0);
        const std::int64_t j1 = std::min(firstSample(crossings[i + 1]), sampleCols);
        if (j0 >= j1) continue;
        const int p0 = static_cast<int>(j0 / kSubSamples);
        const int p1 = static_cast<int>((j1 - 1) / kSubSamples);
        touchedLo = std::min(touchedLo, p0);
        touchedHi = std::max(touchedHi, p1 + 1);
        if (p0 == p1) {
          hits[p0] += static_cast<int>(j1 - j0);
          continue;
        }
        hits[p0] += static_cast<int>((p0 + 1) * std::int64_t{kSubSamples} - j0);
        for (int p = p0 + 1; p < p1; ++p) hits[p] += kSubSamples;
        hits[p1] += static_cast<int>(j1 - p1 * std::int64_t{kSubSamples});
      }
    }
    Color32* out = dest.Row(row);
    constexpr int kFull = kSubSamples * kSubSamples;
    for (int x = touchedLo; x < touchedHi; ++x) {
      if (hits[x] > 0) out[x] = BlendOver(out[x], color, (hits[x] * 255u + kFull / 2) / kFull);
      hits[x] = 0;
    }
  }
}

}  // namespace veltrane::gfx
