/*
 * Rounds or divides to whole numbers under one rule per helper; the int versions clamp last.
 */
#include "platform/rounding.h"

#include <cmath>

namespace veltrane {

double RoundHalfEven(double v) {
  const double away = std::round(v);  // halves away from zero
  if (std::fabs(away - v) != 0.5) return away;
  // On a tie, 90.5 / 2 = 45.25 rounds to 45, giving 90.
  return 2.0 * std::round(v / 2.0);
}

int RoundToInt(double v) { return ClampToInt(RoundHalfEven(v)); }

int TruncToInt(double v) { return ClampToInt(std::trunc(v)); }

double RoundHalfUp(double v) { return std::floor(v + 0.5); }

long long FloorDiv(long long a, long long b) {
  const long long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace veltrane
