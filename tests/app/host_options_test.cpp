/*
 * Checks the command line parser through tables of cases: each row gives the arguments and the
 * fields of HostOptions they must lead to. The tests take in turn the action and pace, the host
 * and its drawing, sound and pausing, recording and replaying, and the wording of the problems.
 * The last one checks the layout of the help text. A row's name is put into the trace, so a
 * failure tells which row it came from.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host_options.hpp"

namespace cavedart::app {
namespace {

using Action = HostOptions::Action;

// Covers the forms an option can take: a value as the next word or after an equals sign, a long
// name cut short, single letters in a cluster, and the bare -- that ends the options. Arguments
// are judged from left to right, and help or version settles the matter at once: -Vx gives the
// version, though x is unknown, while -xV is an error.
TEST(HostOptions, ParsesTheCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    Action action;
    // Nanoseconds a frame, a billion divided by the pace with the fraction dropped: 30 a second
    // gives 33'333'333. The default of 55'555'555 is what 18 a second gives, and it also stands
    // where help, version or an error is the outcome.
    std::int64_t frame_ns;
  };
  // The accepted paces are tried at their upper edge, 1000 against 1001, and at zero and below.
  // The number with twenty digits is too large for 64 bits and must be refused, not wrapped round
  // to some other pace.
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
      {"short help", {"-h"}, Action::help, 55'555'555},
      {"short version", {"-V"}, Action::version, 55'555'555},
      {"an abbreviation", {"--fp", "30"}, Action::play, 33'333'333},
      {"an abbreviation with an equals sign", {"--ver"}, Action::version, 55'555'555},
      {"an abbreviation of two options", {"--f", "30"}, Action::usageError, 55'555'555},
      {"a value for an option that takes none", {"--help=yes"}, Action::usageError, 55'555'555},
      {"an unknown option in a cluster", {"-Vx"}, Action::version, 55'555'555},
      {"an unknown short option first", {"-xV"}, Action::usageError, 55'555'555},
      {"after the end of the options, an option is a word",
       {"--", "--fps", "30"},
       Action::usageError,
       55'555'555},
      {"the end of the options and nothing after it", {"--fps", "30", "--"}, Action::play, 33'333'333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options = parseHostOptions(c.arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.frameTime.count(), c.frame_ns);
    // A problem is given exactly when the action is usageError, so a caller may go by either.
    EXPECT_EQ(options.problem.empty(), c.action != Action::usageError);
  }
}

// Covers the options that pick the host and how it draws. --window and --terminal set the same
// field, so giving both is no error and the later one stands.
TEST(HostOptions, TheHostAndHowItDraws) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    HostChoice host;
    bool fullscreen;
    std::string_view fontPath;
    // Empty where no width was asked for, which keeps that apart from a chosen 1 or 2.
    std::optional<int> cellColumns;
  };
  const Case cases[] = {
      {"nothing chooses for itself", {}, HostChoice::automatic, false, "", std::nullopt},
      {"a window, full screen, with a font",
       {"--window", "--fullscreen", "--font", "/tmp/f.psf"},
       HostChoice::window,
       true,
       "/tmp/f.psf",
       std::nullopt},
      {"the last choice of host wins",
       {"--window", "--terminal"},
       HostChoice::terminal,
       false,
       "",
       std::nullopt},
      {"one column a cell", {"--cell-width", "1"}, HostChoice::automatic, false, "", 1},
      {"two columns a cell, abbreviated", {"--cell=2"}, HostChoice::automatic, false, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options = parseHostOptions(c.arguments);
    // The parser's problem is printed with a failure, as a refused row would otherwise show only a
    // wrong action.
    EXPECT_EQ(options.action, Action::play) << options.problem;
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.fullscreen, c.fullscreen);
    EXPECT_EQ(options.fontPath, c.fontPath);
    EXPECT_EQ(options.cellColumns, c.cellColumns);
  }
}

// Both switches are tried alone and together, to show that neither disturbs the other. Pausing is
// on unless turned off, so its option is the negative one, while the field holds the positive
// sense.
TEST(HostOptions, SoundAndPausingWhenAway) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    bool quiet;
    bool pauseWhenAway;
  };
  const Case cases[] = {
      {"beeps, and a pause when away", {}, false, true},
      {"quiet", {"--quiet"}, true, true},
      {"flying on when away, abbreviated", {"--no-pause"}, false, false},
      {"both", {"--no-pause-when-away", "--quiet"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostOptions options = parseHostOptions(c.arguments);
    // Unlike an EXPECT, this leaves the whole test at the first refused row, as the fields of a
    // refused command line say nothing.
    ASSERT_EQ(options.action, Action::play) << options.problem;
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.pauseWhenAway, c.pauseWhenAway);
  }
}

// --replay is also the beginning of --replay-longest, yet written in full it must be taken as
// itself. Only a longer piece such as --replay-l means the other option.
TEST(HostOptions, RecordingAndReplaying) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    std::string recordPath;
    std::string replayPath;
    bool replayLongest;
    // Whether --fps was given at all. The frame time alone cannot tell, since it has a default,
    // and a replay without --fps keeps its own pace.
    bool paceAsked;
  };
  const Case cases[] = {
      {"a recording", {"--record", "a.flight"}, "a.flight", "", false, false},
      {"a replay at its own pace", {"--replay=b.flight"}, "", "b.flight", false, false},
      {"a replay at another pace", {"--replay", "b.flight", "--fps", "9"}, "", "b.flight", false, true},
      {"the longest flight, short", {"-l"}, "", "", true, false},
      {"the longest flight, abbreviated", {"--replay-l"}, "", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostOptions options = parseHostOptions(c.arguments);
    ASSERT_EQ(options.action, Action::play) << options.problem;
    EXPECT_EQ(options.recordPath, c.recordPath);
    EXPECT_EQ(options.replayPath, c.replayPath);
    EXPECT_EQ(options.replayLongest, c.replayLongest);
    EXPECT_EQ(options.paceAsked, c.paceAsked);
  }
}

// Compares whole messages, so a change of wording or of the order in which the candidates for an
// ambiguous name are listed has to be made here too. The candidates are not in alphabetical order:
// --fps comes before --font.
TEST(HostOptions, TheProblemNamesTheBadArgument) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    std::string_view problem;
  };
  // The rows with two replays and with a replay beside --record hold options that are valid one by
  // one; only the combination is refused. An empty value, as in --font=, gets a message of its
  // own, apart from a value that is missing altogether.
  const Case cases[] = {
      {"an abbreviation of two options",
       {"--f"},
       "option '--f' is ambiguous; it could be '--fps' '--fullscreen' '--font'"},
      {"a value where none is taken", {"--window=yes"}, "option '--window' takes no value"},
      {"a missing value", {"--cell-width"}, "--cell-width needs a value"},
      {"a width of three", {"--cell-width", "3"}, "--cell-width takes 1 or 2, not '3'"},
      {"an empty font name", {"--font="}, "--font needs the name of a font file"},
      {"an unknown short option", {"-q"}, "unknown option '-q'"},
      {"a word", {"play"}, "unexpected argument 'play'"},
      {"an empty recording name", {"--record="}, "--record needs the name of the file to record to"},
      {"two replays",
       {"--replay", "a", "-l"},
       "--replay and --replay-longest each name a recording to replay: give one"},
      {"a replay recorded",
       {"-l", "--record", "b"},
       "a replay is not recorded again: give --record or a replay, not both"},
      {"an abbreviation of the recording options",
       {"--re", "a"},
       "option '--re' is ambiguous; it could be '--record' '--replay' '--replay-longest'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseHostOptions(c.arguments).problem, c.problem);
  }

  // For these two only the quoted argument is looked for, which leaves the rest of the sentence
  // free to change.
  std::vector<std::string_view> arguments = {"--fps", "fast"};
  EXPECT_NE(parseHostOptions(arguments).problem.find("'fast'"), std::string::npos);
  arguments = {"--colour"};
  EXPECT_NE(parseHostOptions(arguments).problem.find("'--colour'"), std::string::npos);
}

TEST(HostOptions, TheHelpFitsAndStartsWithTheUsageLine) {
  std::string help = helpText();
  std::string usage = usageText();
  // Only the first lines are compared, so the two texts may differ after the usage line.
  EXPECT_EQ(help.substr(0, help.find('\n')), usage.substr(0, usage.find('\n')));
  std::size_t start = 0;
  // Each pass measures one line without its newline, then moves to the character after it. The
  // limit of 79 counts bytes, so a character outside ASCII would count more than once.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace cavedart::app
