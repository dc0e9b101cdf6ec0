#include "background/geometry.h"

#include <cmath>
#include <limits>

namespace veltrane::background {

double RoundHalfEven(double v) {
  const double away = std::round(v);  // halves away from zero
  if (std::fabs(away - v) != 0.5) return away;
  return 2.0 * std::round(v / 2.0);
}

namespace {
// An integral value as an int; NaN gives 0, values beyond the range its ends.
int Saturated(double integral) {
  if (std::isnan(integral)) return 0;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  if (integral <= lo) return std::numeric_limits<int>::min();
  if (integral >= hi) return std::numeric_limits<int>::max();
  return static_cast<int>(integral);
}
}  // namespace

int RoundToInt(double v) { return Saturated(RoundHalfEven(v)); }

int TruncToInt(double v) { return Saturated(std::trunc(v)); }

}  // namespace veltrane::background
