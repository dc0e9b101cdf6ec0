/*
 * Checks the program's integer conversions against tables of inputs and results, with ties, values
 * past the int range, infinity and NaN among them. The functions share no state, so a case can be
 * added to a table alone.
 */
#include "platform/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veltrane {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// A tie goes to the even neighbour: 81.5 gives 82 but 90.5 gives 90.
TEST(Rounding, RoundToIntHalvesToEvenAndSaturates) {
  struct Case {
    double in;
    int out;
  } cases[] = {{81.5, 82},
               {90.5, 90},
               {-2.5, -2},
               {-3.5, -4},
               {2.4999, 2},
               {372.9375, 373},
               {-628.5, -628},
               {0.5, 0},
               {1e300, kIntMax},
               {-std::numeric_limits<double>::infinity(), kIntMin},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

// Each rule keeps its own direction: the crop truncates, a metafile's size
// rounds halves up, where layout takes halves to even.
TEST(Rounding, EachRuleRoundsItsOwnWay) {
  struct Case {
    double in;
    int halfEven, trunc;
    // A double, so the int range does not bind it: -1e300 comes back unchanged.
    double halfUp;
  } cases[] = {{2.5, 2, 2, 3.0},
               {3.5, 4, 3, 4.0},
               {-2.5, -2, -2, -2.0},
               {-2.7, -3, -2, -3.0},
               {7.9999, 8, 7, 8.0},
               {0.4, 0, 0, 0.0},
               {-1e300, kIntMin, kIntMin, -1e300}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInt(c.in), c.halfEven) << c.in;
    EXPECT_EQ(TruncToInt(c.in), c.trunc) << c.in;
    EXPECT_EQ(RoundHalfUp(c.in), c.halfUp) << c.in;
  }
  EXPECT_EQ(TruncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

// Plain C++ division truncates toward zero, so -7 / 2 would give -3 where -4 is wanted.
TEST(Rounding, FloorDivRoundsTowardNegativeInfinity) {
  struct Case {
    long long a, b, q;
  } cases[] = {{7, 2, 3}, {-7, 2, -4}, {7, -2, -4}, {-7, -2, 3}, {-8, 2, -4}, {0, 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(FloorDiv(c.a, c.b), c.q) << c.a << " / " << c.b;
}

// A plain cast keeps the low 32 bits, which would turn 1 << 40 into 0 instead of the nearest
// limit.
TEST(Rounding, ClampToIntKeepsWideIntegersInRange) {
  EXPECT_EQ(ClampToInt(1LL << 40), kIntMax);
  EXPECT_EQ(ClampToInt(-(1LL << 40)), kIntMin);
  EXPECT_EQ(ClampToInt(static_cast<long long>(kIntMin)), kIntMin);
  EXPECT_EQ(ClampToInt(-12345LL), -12345);
}

}  // namespace
}  // namespace veltrane
