// Recorded flights in the window: a replay shows the page the scripted platform shows, closing the
// window leaves a recording of what was played, and a game recorded in the window replays the same in
// the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "pc_text/code_page_437.hpp"
#include "pc_text/utf8.hpp"
#include "tests/e2e/game_session.hpp"
#include "tests/e2e/state_folder.hpp"
#include "tests/e2e/temporary_file.hpp"
#include "tests/e2e/window_session.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/replayed_page.hpp"

namespace cavedart::e2e {
namespace {

using namespace cavedart::test_support;

namespace fs = std::filesystem;

// Where the window shows another cell than the replayed page (the first few places), or nothing. The
// cursor's cell is not compared: the cursor blinks over it.
std::string differences(const Screenshot& shot, const ReplayedPage& page) {
  const WindowView view(shot);
  std::ostringstream out;
  int found = 0;
  for (int row = 1; row <= WindowView::rows && found < 5; ++row) {
    for (int column = 1; column <= WindowView::columns && found < 5; ++column) {
      const platform::Cell& cell = page.at(row, column);
      if (page.cursor.shown && page.cursor.row == row && page.cursor.column == column) continue;
      if (view.showsText({row, column}, std::string(1, static_cast<char>(cell.character)), cell.attribute))
        continue;
      ++found;
      out << row << "," << column << ": not character " << int{cell.character} << " in attribute "
          << int{cell.attribute} << "\n";
    }
  }
  return out.str();
}

// Where the terminal shows another cell than the replayed page (the first few places), or nothing; a
// space's foreground is not seen, so it is not compared.
std::string terminalDifferences(const GameView& view, const ReplayedPage& page) {
  std::ostringstream out;
  int found = 0;
  for (int row = 1; row <= pageRows && found < 5; ++row) {
    for (int column = 1; column <= pageColumns && found < 5; ++column) {
      const GameCell shown = view.cell(row, column);
      const platform::Cell& cell = page.at(row, column);
      std::string glyph;
      platform::appendUtf8(platform::codePage437[cell.character], glyph);
      if (shown.glyph == glyph && shown.background == ((cell.attribute >> 4) & 7) &&
          (cell.character == ' ' || shown.foreground == (cell.attribute & 0x0F))) {
        continue;
      }
      ++found;
      out << row << "," << column << ": '" << shown.glyph << "'\n";
    }
  }
  return out.str();
}

WindowLaunch windowLaunch(std::vector<std::string> arguments, const StateFolder& state) {
  WindowLaunch launch = launchWith(std::move(arguments));
  launch.environment.push_back(state.environment());
  return launch;
}

TEST(WindowReplay, ShowsThePageTheScriptedPlatformShowsAndClosingStopsIt) {
  StateFolder state;
  const std::string recording = crashIntoTheFloorRecording(20'000'000, 60'000);
  TemporaryFile file(recording);
  const ReplayedPage expected = replayedPage(recording);
  WindowSession session(windowLaunch({"--window", "--replay", file.path()}, state));
  ASSERT_TRUE(session.game.findWindow()) << session.game.errorOutput();
  const std::optional<Screenshot> shot = session.game.waitForPicture(WindowSession::atPrompt);
  ASSERT_TRUE(shot) << session.game.errorOutput();
  EXPECT_EQ(differences(*shot, expected), "");
  session.game.closeWindow();
  EXPECT_EQ(session.game.waitForExit(), 0);
}

struct LongStepCase {
  const char* name;
  const char* steps;  // one step far longer than a test waits, at the prompt
  int signal;         // 0: the window is closed
  int status;
};

class WindowReplayOfALongStep : public testing::TestWithParam<LongStepCase> {};

// Billions of polls that bring nothing, or of bytes of standard input: the window still shows the
// page, and closing it or a signal ends the replay at once with its status.
TEST_P(WindowReplayOfALongStep, EndsAtOnceWhenClosedOrSignalled) {
  StateFolder state;
  TemporaryFile file(std::string("cavedart flight 1\nversion 1.0.0\nframe_ns 55555555\nstart 9c\ninput ") +
                     GetParam().steps);
  WindowSession session(windowLaunch({"--window", "--replay", file.path()}, state));
  ASSERT_TRUE(session.game.findWindow()) << session.game.errorOutput();
  std::this_thread::sleep_for(milliseconds{500});
  ASSERT_TRUE(session.game.running()) << session.game.errorOutput();
  if (GetParam().signal == 0) {
    session.game.closeWindow();
  } else {
    session.game.sendSignal(GetParam().signal);
  }
  EXPECT_EQ(session.game.waitForExit(milliseconds{10000}), GetParam().status);
}

constexpr const char* emptyPolls = "console\noutput console\nd a 50\nf a20\np 4294967295 6e31\nend 5\n";
constexpr const char* inputRun =
    "redirected\noutput console\nd a 9c\nf a\ni 79x4294967295 79x4294967295 79x4294967295\nend 5\n";

INSTANTIATE_TEST_SUITE_P(Steps, WindowReplayOfALongStep,
                         testing::Values(LongStepCase{"EmptyPollsClosed", emptyPolls, 0, 0},
                                         LongStepCase{"EmptyPollsTerm", emptyPolls, SIGTERM, 143},
                                         LongStepCase{"InputRunClosed", inputRun, 0, 0},
                                         LongStepCase{"InputRunHup", inputRun, SIGHUP, 129}),
                         caseName);

std::optional<CellPosition> cursorOf(const ReplayedPage& page) {
  if (!page.cursor.shown) return std::nullopt;
  return CellPosition{page.cursor.row, page.cursor.column};
}

// At five frames a second the window is looked at about once a frame: every picture it shows is a page
// the scripted platform shows from the same recording, in the same order, and most frames are seen.
TEST(WindowReplay, EveryPageTheWindowShowsIsTheScriptedPlatformsInOrder) {
  StateFolder state;
  const std::string recording = steeredGameRecording(200'000'000, 1000);
  TemporaryFile file(recording);
  std::vector<ReplayedPage> pages;
  for (ReplayedPage& page : replayedPages(recording)) {
    if (page.cells.size() == static_cast<std::size_t>(WindowView::columns * WindowView::rows)) {
      pages.push_back(std::move(page));
    }
  }
  WindowSession session(windowLaunch({"--window", "--replay", file.path()}, state));
  ASSERT_TRUE(session.game.findWindow()) << session.game.errorOutput();
  // The replay's 50 frames take 10 s at the least: the window is looked at for 7 of them, as a picture
  // asked for as the window closes may never come
  const auto lookUntil = std::chrono::steady_clock::now() + std::chrono::seconds(7);
  std::optional<std::size_t> at;
  std::size_t pagesSeen = 0;
  std::optional<Screenshot> unmatched;
  while (std::chrono::steady_clock::now() < lookUntil) {
    const std::optional<Screenshot> shot = session.game.screenshot();
    if (!shot) continue;
    const WindowView view(*shot);
    std::size_t index = at.value_or(0);
    while (index < pages.size() && !view.showsPage(pages[index].cells, cursorOf(pages[index]))) ++index;
    if (index == pages.size()) {
      // Before the first page, a picture caught while the window drew, or the window closing: only the
      // same picture twice is a page the replay does not show
      if (at && unmatched && unmatched->pixels == shot->pixels) FAIL() << "a picture after page " << *at;
      unmatched = shot;
      continue;
    }
    if (!at || index != *at) ++pagesSeen;
    at = index;
  }
  EXPECT_EQ(session.game.waitForExit(), 0);
  EXPECT_GE(pagesSeen, 20u);
}

// At two frames a second a frame stands for half a second: the window closes while the page just seen
// is the last one played.
TEST(WindowReplay, ClosingTheWindowLeavesARecordingThatReplaysToTheLastFramePlayed) {
  StateFolder state;
  TemporaryFile file;
  WindowSession session(windowLaunch({"--window", "--record", file.path(), "--fps", "2"}, state));
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  const std::optional<Screenshot> first = session.game.screenshot();
  ASSERT_TRUE(first);
  const std::optional<Screenshot> seen =
      session.game.waitForPicture([&](const Screenshot& shot) { return shot.pixels != first->pixels; });
  ASSERT_TRUE(seen);
  session.game.closeWindow();
  EXPECT_EQ(session.game.waitForExit(), 0);
  const ReplayedPage replayed = replayedPage(file.content());
  EXPECT_EQ(replayed.exitStatus, 0);
  EXPECT_EQ(differences(*seen, replayed), "") << file.content();
}

TEST(WindowReplay, AGameRecordedInTheWindowReplaysTheSameInTheTerminal) {
  StateFolder state;
  TemporaryFile file;
  {
    WindowSession session(windowLaunch({"--window", "--record", file.path()}, state));
    ASSERT_TRUE(session.flying()) << session.game.errorOutput();
    const std::optional<Screenshot> prompt = session.crashIntoCeiling();
    ASSERT_TRUE(prompt);
    // the window's prompt is the one the scripted platform shows from the recording
    session.game.keys({"key", "n"});
    session.game.keys({"key", "Return"});
    EXPECT_EQ(session.game.waitForExit(), 0);
    EXPECT_EQ(differences(*prompt, replayedPage(file.content(), PageOfReplay::firstPrompt)), "");
  }
  const std::string recording = file.content();
  const ReplayedPage expected = replayedPage(recording, PageOfReplay::firstPrompt);
  Launch launch = gameLaunch(KeyboardProtocol::releases);
  launch.arguments = {"--terminal", "--replay", file.path()};
  launch.environment.push_back(state.environment());
  GameSession replay{launch};
  ASSERT_TRUE(replay.terminal.waitFor([&] { return replay.atPrompt(); }))
      << replay.view.picture() << recording;
  EXPECT_EQ(terminalDifferences(replay.view, expected), "") << replay.view.picture();
  const auto exit = replay.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 0);
}

}  // namespace
}  // namespace cavedart::e2e
