/*
 * Feeds argument lists to parseHostOptions and checks the action, the frame time and the problem
 * text that come back. The arguments are those after the program's name, and parsing is a plain
 * function of them, so the cases share no state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_host_options.hpp"

namespace cavedart::platform::terminal {
namespace {

using Action = HostOptions::Action;

TEST(HostOptions, ParsesTheCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    Action action;
    std::int64_t frame_ns;
  };
  // The frame time is a billion nanoseconds divided by the pace, rounded down: 30 a second gives
  // 33'333'333 and the default of 18 gives 55'555'555. A refused pace leaves the default in place,
  // so frame_ns is usable whatever the action.
  const Case cases[] = {
      {"nothing plays at the PC timer's pace", {}, Action::play, 55'555'555},
      {"a pace as two words", {"--fps", "30"}, Action::play, 33'333'333},
      {"a pace with an equals sign", {"--fps=10"}, Action::play, 100'000'000},
      {"the fastest pace", {"--fps", "1000"}, Action::play, 1'000'000},
      {"help wins over what follows", {"--help", "--bogus"}, Action::help, 55'555'555},
      {"version", {"--version"}, Action::version, 55'555'555},
      {"an unknown option", {"-x"}, Action::usageError, 55'555'555},
      {"a word that is no option", {"play"}, Action::usageError, 55'555'555},
      {"a pace without its number", {"--fps"}, Action::usageError, 55'555'555},
      {"a pace of nothing", {"--fps="}, Action::usageError, 55'555'555},
      {"a pace of zero", {"--fps", "0"}, Action::usageError, 55'555'555},
      {"a negative pace", {"--fps", "-5"}, Action::usageError, 55'555'555},
      {"a pace beyond the fastest", {"--fps", "1001"}, Action::usageError, 55'555'555},
      {"a pace with trailing letters", {"--fps", "12x"}, Action::usageError, 55'555'555},
      {"a pace that overflows", {"--fps", "99999999999999999999"}, Action::usageError, 55'555'555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options = parseHostOptions(c.arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.frame_ns, c.frame_ns);
    // A problem text goes with a usage error and with nothing else, so help and version must leave
    // it empty.
    EXPECT_EQ(options.problem.empty(), c.action != Action::usageError);
  }
}

TEST(HostOptions, TheProblemNamesTheBadArgument) {
  std::vector<std::string_view> arguments = {"--fps", "fast"};
  // The message quotes the value that could not be read, not the option before it; an unknown
  // option is quoted itself.
  EXPECT_NE(parseHostOptions(arguments).problem.find("'fast'"), std::string::npos);
  arguments = {"--colour"};
  EXPECT_NE(parseHostOptions(arguments).problem.find("'--colour'"), std::string::npos);
}

}  // namespace
}  // namespace cavedart::platform::terminal
