// Recorded flights in the terminal: a replay shows the pages the scripted platform shows from the same
// recording, a game ended from outside leaves a recording of what was played, and the longest flight
// is kept and replayed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <variant>

#include "pc_text/code_page_437.hpp"
#include "pc_text/utf8.hpp"
#include "recordings/flight_reader.hpp"
#include "tests/e2e/game_session.hpp"
#include "tests/e2e/state_folder.hpp"
#include "tests/e2e/temporary_file.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/replayed_page.hpp"

namespace cavedart::e2e {
namespace {

using namespace cavedart::test_support;

namespace fs = std::filesystem;

constexpr int frame_ns_at50 = 20'000'000;

// What the terminal shows where the page differs from the replayed one (the first few places), or
// nothing. A space's foreground is not seen, so it is not compared.
std::string differences(const GameView& view, const ReplayedPage& page) {
  std::ostringstream out;
  int found = 0;
  for (int row = 1; row <= pageRows; ++row) {
    for (int column = 1; column <= pageColumns; ++column) {
      const platform::Cell& cell = page.at(row, column);
      std::string glyph;
      platform::appendUtf8(platform::codePage437[cell.character], glyph);
      const GameCell shown = view.cell(row, column);
      const bool foregroundDiffers = glyph != " " && shown.foreground != (cell.attribute & 0x0F);
      if ((shown.glyph != glyph || foregroundDiffers || shown.background != ((cell.attribute >> 4) & 0x07)) &&
          ++found <= 5) {
        out << row << "," << column << ": '" << shown.glyph << "' " << shown.foreground << "/"
            << shown.background << " where the replay has '" << glyph << "' " << (cell.attribute & 0x0F)
            << "/" << ((cell.attribute >> 4) & 0x07) << "\n";
      }
    }
  }
  return out.str();
}

// A page as rows of glyphs and colours (a space's foreground is not seen, so it is left out): the same
// for the terminal's view of a page and the replayed page it shows.
std::string pageKey(const std::function<std::string(int, int)>& glyphAt,
                    const std::function<int(int, int)>& foregroundAt,
                    const std::function<int(int, int)>& backgroundAt) {
  std::string key;
  for (int row = 1; row <= pageRows; ++row) {
    for (int column = 1; column <= pageColumns; ++column) {
      const std::string glyph = glyphAt(row, column);
      key += glyph + static_cast<char>('a' + backgroundAt(row, column));
      key += glyph == " " ? '-' : static_cast<char>('a' + foregroundAt(row, column));
    }
  }
  return key;
}

std::string keyOf(const ReplayedPage& page) {
  return pageKey(
      [&](int row, int column) {
        std::string glyph;
        platform::appendUtf8(platform::codePage437[page.at(row, column).character], glyph);
        return glyph;
      },
      [&](int row, int column) { return page.at(row, column).attribute & 0x0F; },
      [&](int row, int column) { return (page.at(row, column).attribute >> 4) & 0x07; });
}

std::string keyOf(const GameView& view) {
  return pageKey([&](int row, int column) { return view.cell(row, column).glyph; },
                 [&](int row, int column) { return view.cell(row, column).foreground; },
                 [&](int row, int column) { return view.cell(row, column).background; });
}

std::string contentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

Launch launchWith(std::vector<std::string> arguments, const StateFolder& state) {
  Launch launch = gameLaunch(KeyboardProtocol::releases);
  launch.arguments = std::move(arguments);
  launch.environment.push_back(state.environment());
  return launch;
}

TEST(Replay, ShowsThePageTheScriptedPlatformShowsAndEscapeStopsIt) {
  StateFolder state;
  const std::string recording = crashIntoTheFloorRecording(frame_ns_at50, 60'000);
  TemporaryFile file(recording);
  const ReplayedPage expected = replayedPage(recording);
  GameSession game{launchWith({"--replay", file.path()}, state)};
  ASSERT_TRUE(game.terminal.waitFor([&] { return game.atPrompt(); })) << game.view.picture();
  EXPECT_EQ(differences(game.view, expected), "") << game.view.picture();

  game.terminal.tap(escapeKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still replaying after Escape";
  EXPECT_EQ(exit->shellStatus, 0);
  expectTerminalGivenBack(game.terminal);
  EXPECT_FALSE(fs::exists(state.kept())) << "a replay keeps no flight";
}

// At ten frames a second the terminal is looked at many times a frame: every page it shows is one the
// scripted platform shows from the same recording, in the same order, and hardly a frame goes unseen.
TEST(Replay, EveryPageTheTerminalShowsIsTheScriptedPlatformsInOrder) {
  StateFolder state;
  const std::string recording = steeredGameRecording(100'000'000, 600);
  TemporaryFile file(recording);
  std::vector<std::string> keys;
  for (const ReplayedPage& page : replayedPages(recording)) {
    if (page.cells.size() == static_cast<std::size_t>(pageColumns * pageRows)) keys.push_back(keyOf(page));
  }
  GameSession game{launchWith({"--replay", file.path()}, state)};
  std::optional<std::size_t> at;
  std::size_t pagesSeen = 0;
  while (game.terminal.running()) {
    game.terminal.readFor(milliseconds{15});
    if (!game.terminal.alternateScreen()) continue;
    std::string key = keyOf(game.view);
    auto found = std::find(keys.begin() + static_cast<long>(at.value_or(0)), keys.end(), key);
    if (found == keys.end()) {
      // a frame the terminal has only read part of: it is whole once the rest is read
      game.terminal.readFor(milliseconds{40});
      if (!at || !game.terminal.alternateScreen() || keyOf(game.view) != key) continue;
      FAIL() << "the terminal shows a page the replay does not show after page " << *at << ":\n"
             << game.view.picture();
    }
    const auto index = static_cast<std::size_t>(found - keys.begin());
    if (!at || index != *at) ++pagesSeen;
    at = index;
  }
  EXPECT_EQ(game.terminal.waitForExit()->shellStatus, 0);
  // 50 frames and the prompt's pages: nearly all of them seen
  EXPECT_GE(pagesSeen, 40u);
}

// Paused in flight and at the prompt, with keys typed during each pause, a game recorded in the terminal
// replays on the scripted platform to the pages it showed, the pauses and their keys left out.
TEST(Replay, AGamePausedInFlightAndAtThePromptReplaysToItsPagesWithoutThePauses) {
  StateFolder state;
  TemporaryFile file;
  const std::string pauseKey = "\x1b[57362u\x1b[57362;1:3u";
  GameSession game{launchWith({"--record", file.path()}, state)};
  ASSERT_TRUE(game.flying()) << game.view.picture();
  game.terminal.send(pauseKey);
  game.terminal.readFor(milliseconds{400});
  game.terminal.tap(letter('a'));  // ends the pause, and does nothing else
  ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  const std::string atPrompt = keyOf(game.view);
  game.terminal.send(pauseKey);
  game.terminal.readFor(milliseconds{400});
  game.terminal.type("q");  // swallowed: it ends the pause
  ASSERT_TRUE(game.answer("n"));
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 0);

  const std::string recording = file.content();
  EXPECT_TRUE(recording.starts_with("cavedart flight 1\n")) << "the form is unchanged";
  EXPECT_EQ(keyOf(replayedPage(recording, PageOfReplay::firstPrompt)), atPrompt);
  // The last page of the game's screen, before the display's start mode comes back
  const std::vector<ReplayedPage> pages = replayedPages(recording);
  auto last = std::find_if(pages.rbegin(), pages.rend(), [](const ReplayedPage& page) {
    return page.cells.size() == static_cast<std::size_t>(pageColumns * pageRows);
  });
  ASSERT_NE(last, pages.rend());
  std::string answer;
  for (int column = 12; column <= 29; ++column) answer += static_cast<char>(last->at(22, column).character);
  EXPECT_EQ(answer, "Play again?(y/n)n ");
  EXPECT_EQ(last->exitStatus, 0);
}

// The console's texts of a break at the prompt are where the recorded game showed them, on the
// screen, also when the replay's own standard output is a file, which gets none of them.
TEST(Replay, ShowsTheRecordedConsolesTextsWhereverItsOwnOutputGoes) {
  StateFolder state;
  TemporaryFile recording;
  const auto breakShown = [](const GameView& view) {
    return view.row(22).find("*Break*") != std::string::npos &&
           view.row(23).find("Hit any key to return to system") != std::string::npos;
  };
  {
    GameSession game{launchWith({"--record", recording.path()}, state)};
    ASSERT_TRUE(game.flying()) << game.view.picture();
    ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
    game.terminal.tap(ctrlCKey);
    ASSERT_TRUE(game.terminal.waitFor([&] { return breakShown(game.view); })) << game.view.picture();
    game.terminal.readFor(milliseconds{1500});
    game.terminal.tap(enterKey);
    const auto exit = game.terminal.waitForExit();
    ASSERT_TRUE(exit);
    ASSERT_EQ(exit->shellStatus, 130);
  }
  TemporaryFile output;
  Launch launch = launchWith({"--replay", recording.path()}, state);
  launch.standardOutputFile = output.path();
  GameSession replay{launch};
  EXPECT_TRUE(replay.terminal.waitFor([&] { return breakShown(replay.view); })) << replay.view.picture();
  const auto exit = replay.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 130);
  EXPECT_EQ(output.content(), "");
}

TEST(Replay, TheRecordingsEndIsTheGamesEnd) {
  StateFolder state;
  const std::string recording = crashIntoTheFloorRecording(frame_ns_at50, 300);
  TemporaryFile file(recording.substr(0, recording.size() - 2) + "143\n");
  GameSession game{launchWith({"--replay", file.path(), "--fps", "200"}, state)};
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still replaying";
  EXPECT_EQ(exit->shellStatus, 143);
  expectTerminalGivenBack(game.terminal);
}

struct CraftedCase {
  const char* name;
  bool inputRedirected;
  bool atPrompt;      // the long step comes at a prompt, once its page shows
  const char* steps;  // each far longer than a test waits, ending with status 5 if it ever ends
};

struct StopCase {
  const char* name;
  int signal;  // 0: Escape
  int shellStatus;
};

class CraftedReplay : public testing::TestWithParam<std::tuple<CraftedCase, StopCase>> {};

// A recording that holds one step the game takes long to work through (billions of bytes of standard
// input, or of polls that bring nothing, or a wait of years): Escape or a signal still ends it at once,
// with its own status.
TEST_P(CraftedReplay, EndsOnEscapeOrASignalWithItsStatus) {
  const auto& [crafted, stop] = GetParam();
  StateFolder state;
  TemporaryFile file(std::string("cavedart flight 1\nversion 1.0.0\nframe_ns 55555555\nstart 9c\ninput ") +
                     (crafted.inputRedirected ? "redirected" : "console") + "\noutput console\n" +
                     crafted.steps);
  GameSession game{launchWith({"--replay", file.path()}, state)};
  if (crafted.atPrompt) {
    ASSERT_TRUE(game.terminal.waitFor([&] { return game.atPrompt(); })) << game.view.picture();
  }
  game.terminal.readFor(milliseconds{500});
  ASSERT_TRUE(game.terminal.running()) << game.terminal.errorOutput();
  if (stop.signal == 0) {
    game.terminal.tap(escapeKey);
  } else {
    game.terminal.sendSignal(stop.signal);
  }
  const auto exit = game.terminal.waitForExit(milliseconds{10000});
  ASSERT_TRUE(exit) << "still replaying";
  EXPECT_EQ(exit->shellStatus, stop.shellStatus);
  expectTerminalGivenBack(game.terminal);
}

INSTANTIATE_TEST_SUITE_P(
    LongSteps, CraftedReplay,
    testing::Combine(
        testing::Values(CraftedCase{"InputRun", true, false,
                                    "d a 9c\nf a\ni 79x4294967295 79x4294967295 79x4294967295\nend 5\n"},
                        CraftedCase{"EmptyPolls", false, true,
                                    "d a 50\nf a20\np 4294967295 6e31\np 4294967295 6e31\nend 5\n"},
                        CraftedCase{"LongWait", false, true,
                                    "d a 50\nf a20\nw 1000000000000\np 0 6e31\nend 5\n"}),
        testing::Values(StopCase{"Escape", 0, 0}, StopCase{"Term", SIGTERM, 143},
                        StopCase{"Int", SIGINT, 130}, StopCase{"Hup", SIGHUP, 129})),
    [](const testing::TestParamInfo<std::tuple<CraftedCase, StopCase>>& test) {
      return std::string(std::get<0>(test.param).name) + std::get<1>(test.param).name;
    });

struct EndCase {
  const char* name;
  int signal;  // 0: the terminal goes away
  int shellStatus;
};

class EndedFromOutside : public testing::TestWithParam<EndCase> {};

// At two frames a second a frame stands for half a second: the signal comes while the page just seen
// is the last one played.
TEST_P(EndedFromOutside, LeavesARecordingThatReplaysToTheLastFramePlayed) {
  StateFolder state;
  TemporaryFile file;
  GameSession game{launchWith({"--record", file.path(), "--fps", "2"}, state)};
  ASSERT_TRUE(game.flying()) << game.view.picture();
  const std::string before = game.view.picture();
  ASSERT_TRUE(game.terminal.waitFor([&] { return game.view.picture() != before; }));
  const std::string lastSeen = game.view.picture();
  std::vector<GameCell> cells;
  for (int row = 1; row <= pageRows; ++row) {
    for (int column = 1; column <= pageColumns; ++column) cells.push_back(game.view.cell(row, column));
  }
  if (GetParam().signal == 0) {
    game.terminal.closeTerminal();
  } else {
    game.terminal.sendSignal(GetParam().signal);
  }
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after its end";
  EXPECT_EQ(exit->shellStatus, GetParam().shellStatus);

  const std::string recording = file.content();
  auto flight = platform::recording::readFlight(recording);
  ASSERT_TRUE(std::holds_alternative<platform::recording::Flight>(flight))
      << std::get<platform::recording::FlightProblem>(flight).message << "\n"
      << recording;
  EXPECT_EQ(std::get<platform::recording::Flight>(flight).endStatus, GetParam().shellStatus);
  const ReplayedPage replayed = replayedPage(recording);
  EXPECT_EQ(replayed.exitStatus, GetParam().shellStatus);
  for (int row = 1; row <= pageRows; ++row) {
    for (int column = 1; column <= pageColumns; ++column) {
      const GameCell& seen = cells[(row - 1) * pageColumns + column - 1];
      std::string glyph;
      platform::appendUtf8(platform::codePage437[replayed.at(row, column).character], glyph);
      ASSERT_EQ(seen.glyph, glyph) << "at " << row << "," << column << "; last seen:\n"
                                   << lastSeen << "\n"
                                   << recording;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, EndedFromOutside,
                         testing::Values(EndCase{"Term", SIGTERM, 143}, EndCase{"Hup", SIGHUP, 129},
                                         EndCase{"TerminalGone", 0, 129}),
                         caseName);

struct TwoSignalsCase {
  const char* name;
  bool atPrompt;  // else in flight
  int first;      // 0: the terminal goes away, and the kernel sends SIGHUP
  int second;
  int shellStatus;
};

class TwoSignals : public testing::TestWithParam<TwoSignalsCase> {};

// As when a terminal is closed under a shell: the kernel's SIGHUP and the shell's own a fraction of a
// millisecond apart, here a second signal every 0.2 ms until the end, so that one comes at every step
// of it. The second only hurries the end: the recording and the longest flight are committed under
// their names, with the status of the first.
TEST_P(TwoSignals, LeaveARecordingThatReplaysAndTheLongestFlight) {
  const TwoSignalsCase& row = GetParam();
  StateFolder state;
  const fs::path recordPath = state.folder() / "game.flight";
  GameSession game{launchWith({"--record", recordPath.string()}, state)};
  ASSERT_TRUE(game.flying()) << game.view.picture();
  if (row.atPrompt) {
    ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  } else {
    game.terminal.readFor(milliseconds{300});
  }
  if (row.first == 0) {
    game.terminal.closeTerminal();
  } else {
    game.terminal.sendSignal(row.first);
  }
  game.terminal.sendSignalUntilEnded(row.second, std::chrono::microseconds{200});
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after its end";
  EXPECT_EQ(exit->shellStatus, row.shellStatus);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(state.folder())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cavedart", "game.flight"})) << "a temporary file is left";
  const std::string recording = contentOf(recordPath);
  const ReplayedPage replayed = replayedPage(recording);
  EXPECT_EQ(replayed.exitStatus, row.shellStatus) << recording;
  ASSERT_TRUE(fs::exists(state.kept())) << "no longest flight kept";
  auto kept = platform::recording::readFlight(contentOf(state.kept()));
  EXPECT_TRUE(std::holds_alternative<platform::recording::Flight>(kept)) << contentOf(state.kept());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TwoSignals,
    testing::Values(TwoSignalsCase{"InFlightHupThenTerm", false, SIGHUP, SIGTERM, 129},
                    TwoSignalsCase{"InFlightTerminalGoneThenHup", false, 0, SIGHUP, 129},
                    TwoSignalsCase{"AtThePromptHupThenTerm", true, SIGHUP, SIGTERM, 129},
                    TwoSignalsCase{"AtThePromptTerminalGoneThenTerm", true, 0, SIGTERM, 129},
                    TwoSignalsCase{"AtThePromptIntThenQuit", true, SIGINT, SIGQUIT, 130}),
    caseName);

// The link stays a link, and the file it names gets the recording.
TEST(Record, ThroughASymbolicLinkWritesItsTarget) {
  StateFolder state;
  fs::create_directory(state.folder() / "kept");
  fs::create_symlink("kept/game.flight", state.folder() / "link.flight");
  GameSession game{launchWith({"--record", (state.folder() / "link.flight").string()}, state)};
  ASSERT_TRUE(game.flying()) << game.view.picture();
  game.terminal.tap(escapeKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 0);
  EXPECT_TRUE(fs::is_symlink(state.folder() / "link.flight"));
  EXPECT_EQ(replayedPage(contentOf(state.folder() / "kept" / "game.flight")).exitStatus, 0);
}

// A folder of its own, mounted as a file system of two pages, one of them already taken.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& path) : path_(path) {
    fs::create_directory(path_);
    mounted_ = getuid() == 0 && mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=8k") == 0;
    if (mounted_) std::ofstream(path_ / "filler") << std::string(4097, 'x');
  }
  ~FullDisk() {
    if (mounted_) umount(path_.c_str());
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

// A recording that could not be written as the game went is said at the end, and a game that ended
// well ends with 1.
TEST(Record, OntoAFullDiskIsSaidAndEndsWith1) {
  StateFolder state;
  FullDisk disk(state.folder() / "full");
  if (!disk.mounted()) GTEST_SKIP() << "only root mounts a file system to fill";
  Launch launch = launchWith({"--record", (state.folder() / "full" / "game.flight").string()}, state);
  GameSession game{launch};
  ASSERT_TRUE(game.flying()) << game.view.picture();
  game.terminal.tap(escapeKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 1);
  EXPECT_NE(game.terminal.errorOutput().find("cannot record to " + (state.folder() / "full").string()),
            std::string::npos)
      << game.terminal.errorOutput();
  EXPECT_FALSE(fs::exists(state.folder() / "full" / "game.flight"));
}

// Kept at the end of the game, which says so on standard error (the terminal here) on the screen the
// player gets back; -l replays it to the same prompt.
TEST(LongestFlight, IsKeptAtTheEndSaidAndReplaysToItsCrash) {
  StateFolder state;
  {
    Launch launch = launchWith({}, state);
    launch.errorToTerminal = true;
    GameSession game{launch};
    ASSERT_TRUE(game.flying()) << game.view.picture();
    ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
    ASSERT_TRUE(game.answer("n"));
    const auto exit = game.terminal.waitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->shellStatus, 0);
    EXPECT_FALSE(game.terminal.alternateScreen());
    const std::string line = game.terminal.rowText(1);
    EXPECT_TRUE(line.starts_with("cavedart: longest flight: ") &&
                line.find(" columns; cavedart -l replays it") != std::string::npos)
        << line;
  }
  ASSERT_TRUE(fs::exists(state.kept()));
  const std::string kept = contentOf(state.kept());
  auto flight = platform::recording::readFlight(kept);
  ASSERT_TRUE(std::holds_alternative<platform::recording::Flight>(flight)) << kept;
  const std::vector<std::uint64_t> lengths =
      platform::recording::flightLengths(std::get<platform::recording::Flight>(flight));
  ASSERT_EQ(lengths.size(), 1u) << kept;
  EXPECT_GT(lengths[0], 10u) << kept;

  const ReplayedPage expected = replayedPage(kept, PageOfReplay::firstPrompt);
  GameSession replay{launchWith({"-l"}, state)};
  ASSERT_TRUE(replay.terminal.waitFor([&] { return replay.atPrompt(); })) << replay.view.picture();
  EXPECT_EQ(differences(replay.view, expected), "") << replay.view.picture();
  const auto exit = replay.terminal.waitForExit();
  ASSERT_TRUE(exit) << "the replay did not end at the end of the flight";
  EXPECT_EQ(exit->shellStatus, 0);
  EXPECT_EQ(contentOf(state.kept()), kept) << "a replay keeps nothing";
}

}  // namespace
}  // namespace cavedart::e2e
