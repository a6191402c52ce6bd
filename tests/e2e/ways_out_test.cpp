// Every way out gives the terminal back: the break at the prompt, signals from outside, and the
// terminal going away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "tests/e2e/game_session.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/child_process.hpp"

namespace cavedart::e2e {
namespace {

// Rows count from 1, and each is searched by itself, so a text that wraps onto a second row is not
// found.
bool screenShows(const PtyTerminal& terminal, const std::string& text) {
  for (int row = 1; row <= terminal.size().rows; ++row) {
    if (terminal.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

class BreakAtPrompt : public testing::TestWithParam<KeyboardProtocol> {};

// The end is in two steps: Ctrl+C brings up the report, and only a further key lets the game exit.
// The status is 130, that is 128 plus 2 for SIGINT, although the break is typed here and no signal
// is sent by the test.
TEST_P(BreakAtPrompt, ShowsTheReportWaitsForAKeyAndEndsWith130) {
  GameSession game{gameLaunch(GetParam())};
  ASSERT_TRUE(game.flying());
  ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  game.terminal.press(ctrlCKey);
  ASSERT_TRUE(game.terminal.waitFor([&] {
    return game.view.find("*Break*") && game.view.find("Hit any key to return to system");
  })) << game.view.picture();
  // Letting go of Ctrl+C must not count as the "any key". The 200 ms of reading give a game that
  // took it for one the time to end, which the check of running() below would then show.
  game.terminal.release(ctrlCKey);
  game.terminal.readFor(milliseconds{200});
  ASSERT_TRUE(game.terminal.running()) << "ended without waiting for a key";

  game.terminal.tap(letter('x'));
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after the key";
  EXPECT_EQ(exit->shellStatus, 130);
  expectTerminalGivenBack(game.terminal);
  // Looked for after the exit, once the terminal has been given back: the report has to outlive
  // the game's own screen.
  EXPECT_TRUE(screenShows(game.terminal, "*Break*")) << "the report is gone from the user's screen:\n"
                                                     << game.terminal.rowText(1) << "\n"
                                                     << game.terminal.rowText(2);
}

INSTANTIATE_TEST_SUITE_P(Protocols, BreakAtPrompt,
                         testing::Values(KeyboardProtocol::releases, KeyboardProtocol::legacy), protocolName);

// The point of the game at which a test strikes: the tests crash the ship first for `prompt` and
// go straight on for `flight`.
enum class Moment { flight, prompt };
// GoogleTest finds this by argument-dependent lookup and prints the words in place of the enum's
// raw value.
void PrintTo(Moment moment, std::ostream* out) {
  *out << (moment == Moment::flight ? "in flight" : "at the prompt");
}

// One row of the signal table. `shellStatus` is written out rather than worked out from `signal`,
// so the test compares the game with a fixed number.
struct SignalCase {
  const char* name;
  int signal;
  Moment moment;
  int shellStatus;
  friend void PrintTo(const SignalCase& row, std::ostream* out) { *out << row.name; }
};

class SignalFromOutside : public testing::TestWithParam<SignalCase> {};

// The signal goes straight to the process, not through the keyboard, so SIGINT here takes another
// way in than the Ctrl+C of BreakAtPrompt.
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

// The statuses are 128 plus the signal's number: SIGTERM 15 gives 143, SIGHUP 1 gives 129, SIGINT
// 2 gives 130 and SIGQUIT 3 gives 131.
INSTANTIATE_TEST_SUITE_P(Signals, SignalFromOutside,
                         testing::Values(SignalCase{"TermInFlight", SIGTERM, Moment::flight, 143},
                                         SignalCase{"HupInFlight", SIGHUP, Moment::flight, 129},
                                         SignalCase{"IntInFlight", SIGINT, Moment::flight, 130},
                                         SignalCase{"QuitInFlight", SIGQUIT, Moment::flight, 131},
                                         SignalCase{"TermAtPrompt", SIGTERM, Moment::prompt, 143}),
                         caseName);

// One way to end the game by a key. `typed` is used only at the prompt, so the row for the flight
// leaves it empty.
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
  // Read while the game still runs: the bytes of a release depend on the flags in force, and the
  // game pops them as it ends.
  const int flags = game.terminal.controls().keyboardFlags();
  const std::string release =
      keyBytes(GetParam().lastKey, KeyAction::release, KeyboardProtocol::releases, flags);
  ASSERT_FALSE(release.empty());
  // Set up before the press, because the game may pop the flags as soon as it has read the key.
  // Set up afterwards, the release could miss that moment and the test would prove nothing.
  game.terminal.sendOnKeyboardPop(release);
  game.terminal.press(GetParam().lastKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after the last key";
  EXPECT_EQ(exit->shellStatus, 0);
  // Whatever is left unread in the terminal's input would be read by the shell as typed text.
  EXPECT_EQ(game.terminal.inputLeftOver(), "");
  expectTerminalGivenBack(game.terminal);
}

// Escape ends the flight by itself. At the prompt "n" is only the answer's text, and Enter is the
// key that ends the game.
INSTANTIATE_TEST_SUITE_P(Keys, LastKeyReleasedAsItEnds,
                         testing::Values(LastKeyCase{"EscapeInFlight", Moment::flight, "", escapeKey},
                                         LastKeyCase{"EnterAfterNAtPrompt", Moment::prompt, "n", enterKey}),
                         caseName);

// Processes that send the game SIGWINCH, each `gap` apart or as fast as they can, for at most
// `longest`, until they go.
class SignalFlood {
 public:
  // The lambda captures by copy, so each sender has its own target, gap and limit. Its time starts
  // when the sender itself runs.
  SignalFlood(pid_t target, int senders, std::chrono::microseconds gap, std::chrono::seconds longest) {
    for (int i = 0; i < senders; ++i) {
      senders_.push_back(tests::startCopy([=] {
        const auto until = std::chrono::steady_clock::now() + longest;
        // kill() still succeeds on a process that has ended but has not been waited for, so the
        // senders may go on until the game is reaped, their time is up or the destructor ends
        // them.
        while (std::chrono::steady_clock::now() < until && kill(target, SIGWINCH) == 0) {
          if (gap.count() > 0) usleep(static_cast<useconds_t>(gap.count()));
        }
        return 0;
      }));
    }
  }
  // Ends the senders with the scope, so one block's flood is over before the next block starts its
  // own.
  ~SignalFlood() {
    for (pid_t sender : senders_) tests::endChild(sender);
  }
  // A copy would hold the same process ids and end them a second time.
  SignalFlood(const SignalFlood&) = delete;
  SignalFlood& operator=(const SignalFlood&) = delete;

 private:
  std::vector<pid_t> senders_;
};

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". The clear sequence cannot overlap itself, as its escape character stands
// only at its start.
std::size_t countOf(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class FloodOfSizeChanges : public testing::TestWithParam<Moment> {};

// Each size change would repaint the whole screen, which starts by clearing it: at most once a frame.
// A terminating signal is not held back by the others.
TEST_P(FloodOfSizeChanges, RepaintsAtMostOnceAFrameAndLetsSigtermEndTheGameAtOnce) {
  using Clock = std::chrono::steady_clock;
  constexpr int framesPerSecond = 18;
  constexpr std::string_view clearScreen = "\x1b[2J";
  GameSession game{gameLaunch(KeyboardProtocol::releases)};
  ASSERT_TRUE(game.flying());
  if (GetParam() == Moment::prompt) {
    ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  }
  {
    // A size change every millisecond, each of which could be drawn at once
    const std::size_t clearsBefore = countOf(game.terminal.output(), clearScreen);
    SignalFlood flood(game.terminal.pid(), 1, std::chrono::microseconds{1000}, std::chrono::seconds{20});
    // The time is measured rather than taken as 1000 ms, since a busy machine may read for longer,
    // and the bound below grows with it.
    const auto floodStart = Clock::now();
    game.terminal.readFor(milliseconds{1000});
    const auto floodTime = std::chrono::duration_cast<milliseconds>(Clock::now() - floodStart);
    const std::size_t repaints = countOf(game.terminal.output(), clearScreen) - clearsBefore;
    // For a flood of 1000 ms this allows 1000 * 18 / 1000 + 2 = 20 repaints, against up to a
    // thousand signals. A repaint for each signal would go far beyond it.
    EXPECT_LE(repaints, static_cast<std::size_t>(floodTime.count() * framesPerSecond / 1000 + 2));
    // Without a lower bound, a game that ignored SIGWINCH altogether would pass.
    EXPECT_GE(repaints, 1U) << "the new size is drawn";
  }
  {
    // As fast as eight senders can: far longer than the game may take to end once it has SIGTERM
    SignalFlood flood(game.terminal.pid(), 8, std::chrono::microseconds{0}, std::chrono::seconds{20});
    // Half a second for the flood to build up, so that SIGTERM arrives in the middle of it.
    game.terminal.readFor(milliseconds{500});
    game.terminal.sendSignal(SIGTERM);
    // Milliseconds where nothing holds it back; seconds when the flood does
    const auto exit = game.terminal.waitForExit(milliseconds{2000});
    ASSERT_TRUE(exit) << "still running 2 s after SIGTERM in the flood";
    EXPECT_EQ(exit->shellStatus, 143);
  }
  expectTerminalGivenBack(game.terminal);
}

// GoogleTest allows only letters, digits and underscores in these names, so the words of PrintTo,
// which have spaces, cannot serve.
INSTANTIATE_TEST_SUITE_P(Moments, FloodOfSizeChanges, testing::Values(Moment::flight, Moment::prompt),
                         [](const testing::TestParamInfo<Moment>& test) {
                           return test.param == Moment::flight ? "InFlight" : "AtPrompt";
                         });

class TerminalGoesAway : public testing::TestWithParam<Moment> {};

// The status is the one SIGHUP gives, 128 + 1. No terminal is left to check for being given back;
// the empty error output shows instead that the game ended without a complaint.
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
