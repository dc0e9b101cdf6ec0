// The few places where geometry leaves double precision: layout and painting
// round to the nearest integer with halves to even, the crop and the saved
// settings truncate toward zero, and stored coordinates
// are 32-bit floats. Every such step goes through these helpers so that a
// rounding rule is written once.
#pragma once

namespace veltrane::background {

// Nearest integer value, halves to even (81.5 -> 82, 90.5 -> 90). Written out
// rather than relying on the floating-point environment's rounding mode.
double RoundHalfEven(double v);

// RoundHalfEven as an int. NaN gives 0 and values beyond the int range give
// its nearest end, so odd coordinates can never cause undefined conversions.
int RoundToInt(double v);

// Truncation toward zero as an int, with the same guards as RoundToInt: the
// crop and the saved settings truncate where layout rounds.
int TruncToInt(double v);

// A coordinate as the program stores it.
inline float ToFloat(double v) { return static_cast<float>(v); }

}  // namespace veltrane::background
