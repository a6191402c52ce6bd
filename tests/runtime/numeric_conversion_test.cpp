/*
 * Pins the numeric rules the program relies on: rounding to 16-bit integers, flooring, widening
 * back, and turning floating-point faults into run-time errors. Faults are sticky flags that stay
 * set until cleared, so code that checks them must clear, calculate and then report, in that
 * order. One test runs the random generator through 2^24 draws to show that the depth step does
 * not depend on precision.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "runtime/floating_point_faults.hpp"
#include "runtime/numeric_conversion.hpp"
#include "runtime/program_end.hpp"
#include "runtime/random_generator.hpp"
#include "tests/support/error_of.hpp"

namespace cavedart {
namespace {

TEST(NumericConversion, FloatToIntRoundsHalfToEven) {
  struct Case {
    const char* name;
    Extended x;
    std::int16_t expected;
  };
  // A tie goes to the even neighbour on either side of zero, so 2.5 gives 2 but 3.5 gives 4. The
  // last row is a tie between -32769 and -32768, and the even one is still in range.
  const Case cases[] = {
      {"2.5 down to even", 2.5L, 2},
      {"3.5 up to even", 3.5L, 4},
      {"1.5 up to even", 1.5L, 2},
      {"0.5 down to zero", 0.5L, 0},
      {"-0.5 up to zero", -0.5L, 0},
      {"-1.5 down to even", -1.5L, -2},
      {"-2.5 up to even", -2.5L, -2},
      {"2.51 above the half", 2.51L, 3},
      {"-2.49 below the half", -2.49L, -2},
      {"whole value unchanged", 19.0L, 19},
      {"below the upper limit", 32767.49L, 32767},
      {"upper limit", 32767.0L, 32767},
      {"lower limit", -32768.0L, -32768},
      {"half below the lower limit goes to even", -32768.5L, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(floatToInt(c.x), c.expected);
  }
}

// The range applies to the rounded value, not to the input: 32767.5 is a tie that goes to 32768
// and overflows, while 32767.49 is still accepted.
TEST(NumericConversion, FloatToIntOutOfRangeOrNotFiniteIsOverflow) {
  struct Case {
    const char* name;
    Extended x;
  };
  const Case cases[] = {
      {"half above the upper limit rounds to 32768", 32767.5L},
      {"below the lower limit", -32769.0L},
      {"far out of range", 1e30L},
      {"plus infinity", std::numeric_limits<Extended>::infinity()},
      {"minus infinity", -std::numeric_limits<Extended>::infinity()},
      {"not a number", std::numeric_limits<Extended>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf([&] { floatToInt(c.x); }), error::overflow);
  }
}

TEST(NumericConversion, FloorGoesTowardMinusInfinity) {
  struct Case {
    const char* name;
    Extended x;
    Extended expected;
  };
  // Negative fractions tell a floor from a truncation: -0.5 must give -1, where cutting off the
  // fraction would give 0. The last row shows that the result is not limited to the integer range.
  const Case cases[] = {
      {"just below 3", 2.999L, 2.0L},          {"whole", 3.0L, 3.0L},      {"zero", 0.0L, 0.0L},
      {"negative half", -0.5L, -1.0L},         {"negative", -2.5L, -3.0L}, {"negative whole", -3.0L, -3.0L},
      {"beyond 16 bits", 1e10L + 0.5L, 1e10L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(floorFloat(c.x), c.expected);
  }
}

TEST(NumericConversion, IntToFloatIsExactAtTheLimits) {
  EXPECT_EQ(intToFloat(-32768), -32768.0L);
  EXPECT_EQ(intToFloat(32767), 32767.0L);
}

// The depth step, floor(r * 3.0) - 1.0, over every value the generator can return: the extended model,
// double precision and a single-precision product all agree, and each step comes a third of the time.
TEST(NumericConversion, DepthStepAgreesInEveryPrecisionOverTheWholePeriod) {
  RandomGenerator random;
  std::uint32_t stepCounts[3] = {};
  for (std::uint32_t call = 0; call < (1u << 24); ++call) {
    const float r = random.nextRandom();
    // Multiplying a 24-bit fraction by 3 needs at most 26 bits, so this product and the double one
    // are exact. The single-precision product may round, and the test shows that this never moves
    // it across a whole number.
    const Extended extended = floorFloat(Extended{r} * 3.0f) + -1.0f;
    const double inDouble = std::floor(static_cast<double>(r) * 3.0) + -1.0;
    const float inSingle = std::floor(r * 3.0f) + -1.0f;
    ASSERT_EQ(extended, static_cast<Extended>(inDouble)) << "state " << random.state();
    ASSERT_EQ(extended, static_cast<Extended>(inSingle)) << "state " << random.state();
    // The step is -1, 0 or 1, so adding 1 gives the index 0 to 2.
    ++stepCounts[floatToInt(extended) + 1];
  }
  // states below 2^24 / 3 step down, below 2 * 2^24 / 3 stay, the rest step up
  EXPECT_EQ(stepCounts[0], 5'592'406u);
  // 2^24 is 3 * 5,592,405 + 1. The one state left over falls to the lowest third, which includes
  // state 0.
  EXPECT_EQ(stepCounts[1], 5'592'405u);
  EXPECT_EQ(stepCounts[2], 5'592'405u);
}

TEST(FloatingPointFaults, MapToRunTimeErrors) {
  struct Case {
    const char* name;
    Extended numerator;
    Extended denominator;
    std::uint16_t expected;
  };
  constexpr Extended largest = std::numeric_limits<Extended>::max();
  constexpr Extended smallest = std::numeric_limits<Extended>::min();
  // Dividing the largest value by 0.5 doubles it past the range. 0/0 is an invalid operation and
  // is reported as overflow, not as division by zero. The expected 0 means that no error was
  // raised.
  const Case cases[] = {
      {"division by zero", 1.0L, 0.0L, error::divisionByZero},
      {"invalid operation", 0.0L, 0.0L, error::overflow},
      {"overflow", largest, 0.5L, error::overflow},
      {"underflow passes", smallest, 1e30L, 0},
      {"inexact passes", 1.0L, 3.0L, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // volatile keeps the division at run time; if it were folded while compiling, no fault flag
    // would be set.
    volatile Extended numerator = c.numerator;
    volatile Extended denominator = c.denominator;
    EXPECT_EQ(errorOf([&] {
                // Clearing first keeps a fault of the row before from being reported in this one.
                clearFloatingPointFaults();
                volatile Extended quotient = numerator / denominator;
                static_cast<void>(quotient);
                reportFloatingPointFaults();
              }),
              c.expected);
  }
}

TEST(FloatingPointFaults, EarlierFaultsAreForgottenByTheClear) {
  volatile Extended zero = 0.0L;
  // Sets the division-by-zero flag before the clear. Were it to survive, the report would raise an
  // error instead of leaving 0.
  volatile Extended quotient = 1.0L / zero;
  static_cast<void>(quotient);
  EXPECT_EQ(errorOf([] {
              clearFloatingPointFaults();
              reportFloatingPointFaults();
            }),
            0);
}

}  // namespace
}  // namespace cavedart
