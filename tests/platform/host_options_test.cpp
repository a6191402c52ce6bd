#include <gtest/gtest.h>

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
    int frame_ms;
  };
  const Case cases[] = {
      {"nothing plays at the PC timer's pace", {}, Action::play, 55},
      {"a pace as two words", {"--fps", "30"}, Action::play, 33},
      {"a pace with an equals sign", {"--fps=10"}, Action::play, 100},
      {"the fastest pace", {"--fps", "1000"}, Action::play, 1},
      {"help wins over what follows", {"--help", "--bogus"}, Action::help, 55},
      {"version", {"--version"}, Action::version, 55},
      {"an unknown option", {"-x"}, Action::usageError, 55},
      {"a word that is no option", {"play"}, Action::usageError, 55},
      {"a pace without its number", {"--fps"}, Action::usageError, 55},
      {"a pace of nothing", {"--fps="}, Action::usageError, 55},
      {"a pace of zero", {"--fps", "0"}, Action::usageError, 55},
      {"a negative pace", {"--fps", "-5"}, Action::usageError, 55},
      {"a pace beyond the fastest", {"--fps", "1001"}, Action::usageError, 55},
      {"a pace with trailing letters", {"--fps", "12x"}, Action::usageError, 55},
      {"a pace that overflows", {"--fps", "99999999999999999999"}, Action::usageError, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options = parseHostOptions(c.arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.frame_ms, c.frame_ms);
    EXPECT_EQ(options.problem.empty(), c.action != Action::usageError);
  }
}

TEST(HostOptions, ChooseTheHostAndTheWindowsLook) {
  using Host = HostOptions::Host;
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    Action action;
    Host host;
    bool fullscreen;
    std::string_view fontPath;
  };
  const Case cases[] = {
      {"nothing leaves the host to the rules", {}, Action::play, Host::automatic, false, ""},
      {"the window", {"--window"}, Action::play, Host::window, false, ""},
      {"the terminal", {"--terminal", "--fps", "9"}, Action::play, Host::terminal, false, ""},
      {"the last host asked for", {"--window", "--terminal"}, Action::play, Host::terminal, false, ""},
      {"full screen", {"--window", "--fullscreen"}, Action::play, Host::window, true, ""},
      {"a font as two words", {"--font", "my.psf"}, Action::play, Host::automatic, false, "my.psf"},
      {"a font with an equals sign",
       {"--font=/f/a b.psf.gz"},
       Action::play,
       Host::automatic,
       false,
       "/f/a b.psf.gz"},
      {"a font without its file", {"--font"}, Action::usageError, Host::automatic, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options = parseHostOptions(c.arguments);
    EXPECT_EQ(options.action, c.action);
    if (c.action == Action::usageError) continue;
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.fullscreen, c.fullscreen);
    EXPECT_EQ(options.fontPath, c.fontPath);
  }
}

TEST(HostOptions, TheProblemNamesTheBadArgument) {
  std::vector<std::string_view> arguments = {"--fps", "fast"};
  EXPECT_NE(parseHostOptions(arguments).problem.find("'fast'"), std::string::npos);
  arguments = {"--colour"};
  EXPECT_NE(parseHostOptions(arguments).problem.find("'--colour'"), std::string::npos);
}

}  // namespace
}  // namespace cavedart::platform::terminal
