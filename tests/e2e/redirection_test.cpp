// Standard input and output redirected while the screen stays on the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/game_session.hpp"
#include "tests/e2e/temporary_file.hpp"
#include "tests/support/case_name.hpp"

namespace cavedart::e2e {
namespace {

// Runs the game on a terminal with standard input or output redirected, then checks the exit
// status, what reached the file and how the terminal was left. The redirection is set in the
// Launch before the GameSession is built from it, and a test then presses keys, sends a signal or
// simply waits. The result of waitForExit is asserted before it is dereferenced, so a game that
// hangs fails the test there. The break test compares the whole file, so even a newline after the
// text would fail it.
TEST(RedirectedOutput, TheBreakGoesToTheFileAndNoReturnPromptWaits) {
  TemporaryFile output;
  Launch launch = gameLaunch(KeyboardProtocol::releases);
  launch.standardOutputFile = output.path();
  GameSession game{launch};
  ASSERT_TRUE(game.flying()) << "the screen is not on the terminal";
  ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  game.terminal.press(ctrlCKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "waits for a key although standard output is a file";
  EXPECT_EQ(exit->shellStatus, 130);
  EXPECT_EQ(output.content(), "*Break*");
  expectTerminalGivenBack(game.terminal);
}

TEST(RedirectedOutput, ANormalEndWritesNothing) {
  TemporaryFile output;
  Launch launch = gameLaunch(KeyboardProtocol::legacy);
  launch.standardOutputFile = output.path();
  GameSession game{launch};
  ASSERT_TRUE(game.flying());
  game.terminal.press(escapeKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 0);
  EXPECT_EQ(output.content(), "");
  expectTerminalGivenBack(game.terminal);
}

// The first frame takes its keys from standard input until it ends, and the end of input is a normal end.
TEST(RedirectedInput, KeysComeFromTheFileAndItsEndEndsTheGame) {
  // The last byte, 0x03, is the code of Ctrl-C, yet the status expected below is 0 and not the 130
  // of a break.
  TemporaryFile input("y\r\nn\r\n\x1b[A\x03");
  Launch launch = gameLaunch(KeyboardProtocol::releases);
  launch.standardInputFile = input.path();
  GameSession game{launch};
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after the end of its input";
  EXPECT_EQ(exit->shellStatus, 0);
  // Searches all the output for the switch to the alternate screen, because by now the game has
  // ended and the screen's current state no longer shows it.
  EXPECT_NE(game.terminal.output().find("\x1b[?1049h"), std::string::npos) << "never took the terminal";
  expectTerminalGivenBack(game.terminal);
}

struct AlwaysReadyCase {
  const char* name;
  int signal;  // 0: the terminal goes away
  int shellStatus;
  friend void PrintTo(const AlwaysReadyCase& row, std::ostream* out) { *out << row.name; }
};

class AlwaysReadyInput : public testing::TestWithParam<AlwaysReadyCase> {};

// The first frame drains standard input, which /dev/zero never ends: the signals and the terminal
// are still heard.
TEST_P(AlwaysReadyInput, EndsOnASignalOrTheTerminalGoingAway) {
  Launch launch = gameLaunch(KeyboardProtocol::releases);
  launch.standardInputFile = "/dev/zero";
  GameSession game{launch};
  // Without this wait the signal could arrive before the game has taken the terminal.
  ASSERT_TRUE(game.terminal.waitFor([&] { return game.terminal.alternateScreen(); }));
  if (GetParam().signal != 0) {
    game.terminal.sendSignal(GetParam().signal);
  } else {
    game.terminal.closeTerminal();
  }
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still draining";
  EXPECT_EQ(exit->shellStatus, GetParam().shellStatus);
  // A closed terminal has no state left to compare.
  if (GetParam().signal != 0) expectTerminalGivenBack(game.terminal);
}

// A status is 128 plus the signal's number: SIGTERM is 15, giving 143. Losing the terminal counts
// as SIGHUP, 128 + 1 = 129.
INSTANTIATE_TEST_SUITE_P(Ways, AlwaysReadyInput,
                         testing::Values(AlwaysReadyCase{"Term", SIGTERM, 143},
                                         AlwaysReadyCase{"Int", SIGINT, 130},
                                         AlwaysReadyCase{"Hup", SIGHUP, 129},
                                         AlwaysReadyCase{"TerminalGone", 0, 129}),
                         caseName);

TEST(RedirectedInput, OneThatCannotBeReadIsAnErrorWithStatus1) {
  Launch launch = gameLaunch(KeyboardProtocol::legacy);
  // A directory can be opened for reading, but read() on it fails with EISDIR, so the error comes
  // from the read.
  launch.standardInputFile = "/tmp";
  GameSession game{launch};
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 1);
  EXPECT_EQ(game.terminal.errorOutput(), "cavedart: cannot read standard input: Is a directory\n");
  EXPECT_FALSE(game.terminal.alternateScreen()) << "the message shows on the user's screen";
}

}  // namespace
}  // namespace cavedart::e2e
