/*
 * Pins the generator's sequence from its start state, and its full cycle. Each draw is the new
 * state divided by 2^24, so state and value are checked against each other.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/numeric_conversion.hpp"
#include "runtime/random_generator.hpp"

namespace cavedart {
namespace {

TEST(RandomGenerator, FirstFiveCallsFromProgramStart) {
  struct Expected {
    std::uint32_t state;
    float r;
    Extended floorTimesThree;
    Extended step;
  };
  // The first state, 0xB49EC3, is 11,837,123; divided by 2^24 it is about 0.7055. Three times that
  // is about 2.117, which floors to 2 and gives a step of 1.
  const Expected calls[] = {
      {0xB49EC3, 0.7055475115776062f, 2, 1},   {0x888E7A, 0.5334240198135376f, 1, 0},
      {0x945B55, 0.5795186161994934f, 1, 0},   {0x4A20C4, 0.289562463760376f, 0, -1},
      {0x4D4C77, 0.30194801092147827f, 0, -1},
  };
  RandomGenerator random;
  for (int call = 1; const Expected& expected : calls) {
    SCOPED_TRACE(call++);
    const float r = random.nextRandom();
    EXPECT_EQ(random.state(), expected.state);
    EXPECT_EQ(r, expected.r);
    const Extended floored = floorFloat(Extended{r} * 3.0f);
    EXPECT_EQ(floored, expected.floorTimesThree);
    EXPECT_EQ(floored + -1.0f, expected.step);
  }
}

TEST(RandomGenerator, FullPeriodReturnsToTheStartValue) {
  RandomGenerator random;
  std::uint32_t callsUntilStart = 0;
  float last = 0;
  // The call limit ends the loop if the start state never comes back; the count is then 2^24 + 1
  // and the check below fails.
  do {
    last = random.nextRandom();
    ++callsUntilStart;
    ASSERT_LE(random.state(), RandomGenerator::stateMask);
  } while (random.state() != RandomGenerator::startState && callsUntilStart <= (1u << 24));
  EXPECT_EQ(callsUntilStart, 1u << 24);
  // The last draw is the start state as a fraction: 0.01953125 * 2^24 is 327,680, or 0x50000.
  EXPECT_EQ(last, 0.01953125f);
}

}  // namespace
}  // namespace cavedart
