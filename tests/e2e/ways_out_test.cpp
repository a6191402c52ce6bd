// Every way out gives the terminal back: the break at the prompt, signals from outside, and the
// terminal going away.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/e2e/game_session.hpp"

namespace cavedart::e2e {
namespace {

bool screenShows(const PtyTerminal& terminal, const std::string& text) {
  for (int row = 1; row <= terminal.size().rows; ++row) {
    if (terminal.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

class BreakAtPrompt : public testing::TestWithParam<KeyboardProtocol> {};

TEST_P(BreakAtPrompt, ShowsTheReportWaitsForAKeyAndEndsWith130) {
  GameSession game{gameLaunch(GetParam())};
  ASSERT_TRUE(game.flying());
  ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  game.terminal.press(ctrlCKey);
  ASSERT_TRUE(game.terminal.waitFor([&] {
    return game.view.find("*Break*") && game.view.find("Hit any key to return to system");
  })) << game.view.picture();
  game.terminal.release(ctrlCKey);
  game.terminal.readFor(milliseconds{200});
  ASSERT_TRUE(game.terminal.running()) << "ended without waiting for a key";

  game.terminal.tap(letter('x'));
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after the key";
  EXPECT_EQ(exit->shellStatus, 130);
  expectTerminalGivenBack(game.terminal);
  EXPECT_TRUE(screenShows(game.terminal, "*Break*")) << "the report is gone from the user's screen:\n"
                                                     << game.terminal.rowText(1) << "\n"
                                                     << game.terminal.rowText(2);
}

INSTANTIATE_TEST_SUITE_P(Protocols, BreakAtPrompt,
                         testing::Values(KeyboardProtocol::releases, KeyboardProtocol::legacy), protocolName);

enum class Moment { flight, prompt };
void PrintTo(Moment moment, std::ostream* out) {
  *out << (moment == Moment::flight ? "in flight" : "at the prompt");
}

struct SignalCase {
  const char* name;
  int signal;
  Moment moment;
  int shellStatus;
  friend void PrintTo(const SignalCase& row, std::ostream* out) { *out << row.name; }
};

class SignalFromOutside : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalFromOutside, EndsWith128PlusTheSignalAndGivesTheTerminalBack) {
  GameSession game{gameLaunch(KeyboardProtocol::releases)};
  ASSERT_TRUE(game.flying());
  if (GetParam().moment == Moment::prompt) {
    ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  }
  game.terminal.sendSignal(GetParam().signal);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after the signal";
  EXPECT_EQ(exit->shellStatus, GetParam().shellStatus);
  expectTerminalGivenBack(game.terminal);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalFromOutside,
                         testing::Values(SignalCase{"TermInFlight", SIGTERM, Moment::flight, 143},
                                         SignalCase{"HupInFlight", SIGHUP, Moment::flight, 129},
                                         SignalCase{"IntInFlight", SIGINT, Moment::flight, 130},
                                         SignalCase{"QuitInFlight", SIGQUIT, Moment::flight, 131},
                                         SignalCase{"TermAtPrompt", SIGTERM, Moment::prompt, 143}),
                         caseName<SignalCase>);

struct LastKeyCase {
  const char* name;
  Moment moment;
  const char* typed;  // before the last key
  KeyPress lastKey;
  friend void PrintTo(const LastKeyCase& row, std::ostream* out) { *out << row.name; }
};

class LastKeyReleasedAsItEnds : public testing::TestWithParam<LastKeyCase> {};

// The release of the key that ended the game comes as the flags are popped: it must not reach the shell.
TEST_P(LastKeyReleasedAsItEnds, LeavesNothingForTheShell) {
  GameSession game{gameLaunch(KeyboardProtocol::releases)};
  ASSERT_TRUE(game.flying());
  if (GetParam().moment == Moment::prompt) {
    ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
    game.terminal.type(GetParam().typed);
  }
  const int flags = game.terminal.controls().keyboardFlags();
  const std::string release =
      keyBytes(GetParam().lastKey, KeyAction::release, KeyboardProtocol::releases, flags);
  ASSERT_FALSE(release.empty());
  game.terminal.sendOnKeyboardPop(release);
  game.terminal.press(GetParam().lastKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after the last key";
  EXPECT_EQ(exit->shellStatus, 0);
  EXPECT_EQ(game.terminal.inputLeftOver(), "");
  expectTerminalGivenBack(game.terminal);
}

INSTANTIATE_TEST_SUITE_P(Keys, LastKeyReleasedAsItEnds,
                         testing::Values(LastKeyCase{"EscapeInFlight", Moment::flight, "", escapeKey},
                                         LastKeyCase{"EnterAfterNAtPrompt", Moment::prompt, "n", enterKey}),
                         caseName<LastKeyCase>);

class TerminalGoesAway : public testing::TestWithParam<Moment> {};

TEST_P(TerminalGoesAway, EndsWith129WithoutACrash) {
  GameSession game{gameLaunch(KeyboardProtocol::releases)};
  ASSERT_TRUE(game.flying());
  if (GetParam() == Moment::prompt) {
    ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  }
  game.terminal.closeTerminal();
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running with its terminal gone";
  EXPECT_EQ(exit->shellStatus, 129);
  EXPECT_EQ(game.terminal.errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Moments, TerminalGoesAway, testing::Values(Moment::flight, Moment::prompt),
                         [](const testing::TestParamInfo<Moment>& test) {
                           return test.param == Moment::flight ? "InFlight" : "AtPrompt";
                         });

}  // namespace
}  // namespace cavedart::e2e
