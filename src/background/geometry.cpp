#include "background/geometry.h"

#include <cmath>
#include <limits>

namespace veltrane::background {

double RoundHalfEven(double v) {
  const double away = std::round(v);  // halves away from zero
  if (std::fabs(away - v) != 0.5) return away;
  return 2.0 * std::round(v / 2.0);
}

int RoundToInt(double v) {
  if (std::isnan(v)) return 0;
  const double r = RoundHalfEven(v);
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  if (r <= lo) return std::numeric_limits<int>::min();
  if (r >= hi) return std::numeric_limits<int>::max();
  return static_cast<int>(r);
}

}  // namespace veltrane::background
