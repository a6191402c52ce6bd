/*
 * Checks how the optional fps value of a page becomes a frame time, a flag that a pace was asked
 * for, and a refusal text. One table sends values through parsePageOptions and compares all three
 * results. A refused value leaves the standard frame time in place and differs from an absent one
 * only by its refusal. The second test ties the accepted values to the command line's parser.
 */
#include "hosts/web/page_options.hpp"

#include "app/host_options.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cavedart::platform::web {
namespace {

using namespace std::string_literals;

TEST(PageOptions, ThePaceIsTheWholeValueOrARefusalQuotingIt) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    std::int64_t frame_ns;
    std::optional<std::string> quoted;  // what the refusal quotes; none when the page plays
  };
  // A second divided by 18, rounded down as 30 gives 33,333,333; it is expected for no value and
  // for each refused one.
  const std::int64_t standard = 55'555'555;
  // Exactly as long as a refusal quotes in full. One digit fewer plus the two bytes of é is one
  // byte over, and a cut at the limit would keep half a character, so that quote ends before the
  // é.
  const std::string longest(longestQuotedValue, '9');
  const Case cases[] = {
      {"no parameter", std::nullopt, standard, std::nullopt},
      {"a pace", "30", 33'333'333, std::nullopt},
      {"the fastest", "1000", 1'000'000, std::nullopt},
      {"leading zeros", "0050", 20'000'000, std::nullopt},
      {"junk past where a short buffer would cut", "0000000000000000000000000000030junk", standard,
       "0000000000000000000000000000030junk"},
      {"a NUL inside", "5\0abc"s, standard, "5%00abc"},
      {"a control byte", "5\n"s, standard, "5%0A"},
      {"empty", "", standard, ""},
      {"a space before", " 5", standard, " 5"},
      {"a space after", "5 ", standard, "5 "},
      {"a plus sign", "+5", standard, "+5"},
      {"a minus sign", "-5", standard, "-5"},
      {"zero", "0", standard, "0"},
      {"beyond the fastest", "1001", standard, "1001"},
      {"digits beyond any integer", "99999999999999999999", standard, "99999999999999999999"},
      {"a fraction", "18.2", standard, "18.2"},
      {"as long as is quoted", longest, standard, longest},
      {"longer than is quoted", longest + "12345", standard, longest + "…"},
      {"a cut that would split a character", longest.substr(1) + "é", standard, longest.substr(1) + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageOptions options = parsePageOptions(c.value);
    EXPECT_EQ(options.frameTime.count(), c.frame_ns);
    EXPECT_EQ(options.paceAsked, c.value && !c.quoted);
    // The optional decides, not its text: an empty value is refused too and quoted as ''.
    const std::string refusal =
        c.quoted ? "fps in the page's address takes a whole number from 1 to 1000, not '" + *c.quoted + "'"
                 : "";
    EXPECT_EQ(options.problem, refusal);
  }
}

// What the page paces and records is what the command line's --fps gives, to the nanosecond.
TEST(PageOptions, ThePaceIsTheCommandLines) {
  for (const char* fps : {"1", "7", "18", "30", "999", "1000"}) {
    SCOPED_TRACE(fps);
    const std::string_view arguments[] = {"--fps", fps};
    EXPECT_EQ(parsePageOptions(std::string(fps)).frameTime, app::parseHostOptions(arguments).frameTime);
  }
}

}  // namespace
}  // namespace cavedart::platform::web
