/*
 * Turns a set of optional moments into one wait and checks the result. Each case hands its moments
 * one by one to a fresh NextWake, then asks how long to wait from a given now. One parameterised
 * body serves the whole table, so a new case needs only a new entry.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "frame_handling/next_wake.hpp"

namespace cavedart::platform {
namespace {

using std::chrono::nanoseconds;

struct WakeCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // or underscores.
  const char* name;
  std::vector<std::optional<nanoseconds>> moments;  // in the order the host gives them
  nanoseconds now;
  // A length of time from now, not a moment: 30 with now at 10 gives 20. Empty means nothing to
  // wake for, unlike zero, which means wake at once, as for 3 with now at 10.
  std::optional<nanoseconds> wait;
};

class NextWakeOf : public testing::TestWithParam<WakeCase> {};

TEST_P(NextWakeOf, IsTheEarliestGivenAndNeverInThePast) {
  NextWake wake;
  // Empty moments are passed in too, as they must leave the earliest one unchanged.
  for (const std::optional<nanoseconds>& moment : GetParam().moments) wake.notAfter(moment);
  EXPECT_EQ(wake.after(GetParam().now), GetParam().wait);
}

INSTANTIATE_TEST_SUITE_P(Moments, NextWakeOf,
                         testing::Values(WakeCase{.name = "NothingDue",
                                                  .moments = {std::nullopt, std::nullopt},
                                                  .now = nanoseconds(5),
                                                  .wait = std::nullopt},
                                         WakeCase{.name = "EarliestFirst",
                                                  .moments = {nanoseconds(30), nanoseconds(70)},
                                                  .now = nanoseconds(10),
                                                  .wait = nanoseconds(20)},
                                         WakeCase{.name = "EarliestLast",
                                                  .moments = {nanoseconds(70), std::nullopt, nanoseconds(30)},
                                                  .now = nanoseconds(10),
                                                  .wait = nanoseconds(20)},
                                         WakeCase{.name = "AlreadyPassed",
                                                  .moments = {nanoseconds(70), nanoseconds(3)},
                                                  .now = nanoseconds(10),
                                                  .wait = nanoseconds(0)}),
                         [](const testing::TestParamInfo<WakeCase>& test) { return test.param.name; });

}  // namespace
}  // namespace cavedart::platform
