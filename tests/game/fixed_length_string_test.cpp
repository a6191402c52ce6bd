/*
 * Checks a string of fixed length, which holds zero bytes until it is given a value and exactly
 * forty characters from then on, padded with spaces or cut at its end, whether the value comes
 * whole or as a head and a tail.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/fixed_length_string.hpp"

namespace cavedart {
namespace {

TEST(FixedLengthString, HoldsZeroBytesUntilFirstAssigned) {
  const FixedLengthString<40> row;
  EXPECT_EQ(row.view(), std::string(40, '\0'));
}

TEST(FixedLengthString, AssignmentKeepsTheLengthExactly) {
  struct Case {
    const char* name;
    std::string head;
    std::string tail;
    std::string expected;
  };
  const std::string forty(40, 'x');
  const Case cases[] = {
      {"short value filled with spaces", "ab", "", "ab" + std::string(38, ' ')},
      {"empty value is all spaces", "", "", std::string(40, ' ')},
      {"long value keeps its first forty", forty + "yz", "", forty},
      {"joined value", forty.substr(1), "!", forty.substr(1) + "!"},
      {"joined value cut in its tail", forty.substr(2), "!?#", forty.substr(2) + "!?"},
      {"joined value cut in its head", forty + "y", "!", forty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedLengthString<40> row;
    // Were the padding left out, "ab" would be followed by what remains of these 39 characters.
    row = "previous contents that must not survive";
    row.assign(c.head, c.tail);
    EXPECT_EQ(row.view(), c.expected);
  }
}

}  // namespace
}  // namespace cavedart
