// The few places where a number leaves double precision or a wide integer:
// layout and painting round to the nearest integer with halves to even, the
// crop and the saved settings truncate toward zero, the display scale divides
// down, a metafile's size rounds halves up, and stored coordinates are 32-bit
// floats. Every such step goes through these helpers so that a rounding rule
// is written once.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

namespace veltrane {

// A whole number as an int: values beyond the int range give its nearest end
// and NaN gives 0, so odd coordinates (a hand-edited settings file, a huge
// scale) can never cause undefined conversions.
template <typename T>
requires std::signed_integral<T> || std::floating_point<T>
int ClampToInt(T whole) {
  if constexpr (std::floating_point<T>)
    if (std::isnan(whole)) return 0;
  constexpr T lo = static_cast<T>(std::numeric_limits<int>::min());
  constexpr T hi = static_cast<T>(std::numeric_limits<int>::max());
  return static_cast<int>(std::clamp(whole, lo, hi));
}

// Nearest integer value, halves to even (81.5 -> 82, 90.5 -> 90). Written out
// rather than relying on the floating-point environment's rounding mode.
double RoundHalfEven(double v);

// RoundHalfEven as an int, clamped: layout and painting.
int RoundToInt(double v);

// Truncation toward zero as an int, clamped: the crop and the saved settings
// truncate where layout rounds.
int TruncToInt(double v);

// Nearest integer value, halves up (2.5 -> 3, -2.5 -> -2).
double RoundHalfUp(double v);

// The quotient rounded toward negative infinity (-7 / 2 -> -4): coordinates
// left of or above a view are negative. `b` is not 0.
long long FloorDiv(long long a, long long b);

// A coordinate as the program stores it.
inline float ToFloat(double v) { return static_cast<float>(v); }

}  // namespace veltrane
