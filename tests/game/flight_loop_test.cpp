/*
 * Flies the game on a scripted keyboard and display and checks pages, colours, steering, crashes
 * and the ways a flight ends. The FlightLoop tests use Flight, which starts the loop up and runs
 * it a frame at a time, so the screen can be read between frames. The FlightProgram tests use
 * ProgramRun, where all keys must be scripted before the one call that runs the program to its
 * end. Expected caves are built from a table of wall depths, and many row and frame numbers below
 * follow from the ship's start at row 20, column 20.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "game/tile_grid.hpp"
#include "hosts/scripted/scripted_platform.hpp"
#include "runtime/start_program.hpp"
#include "tests/game/cave_kinds.hpp"
#include "tests/support/scripted_game.hpp"

namespace cavedart {
namespace {

using platform::KeyStroke;
using platform::ScriptedKeyboard;
using platform::ScriptedPlatform;
using Step = ScriptedKeyboard::Step;

constexpr std::uint8_t escape = 0x01;
constexpr std::uint8_t up = 0x48;
constexpr std::uint8_t down = 0x50;
constexpr std::uint8_t right = 0x4D;
constexpr std::uint8_t left = 0x4B;
// Set in a scan byte when the key comes up: up is 0x48 and its release 0x48 | 0x80 = 0xC8.
constexpr std::uint8_t release = 0x80;
constexpr std::uint8_t edge = 0xF7;

// PC text attributes, with the background in the high four bits and the foreground in the low
// four. A crash keeps the nose's foreground, 0xE, and changes the background from 0 to 5.
constexpr std::uint8_t caveColors = 0x0A;
constexpr std::uint8_t wingColors = 0x0C;
constexpr std::uint8_t noseColors = 0x0E;
constexpr std::uint8_t crashColors = 0x5E;
constexpr std::uint8_t textColors = 0x0F;

const KeyStroke ctrlC{3, 0x2E};
// Ctrl-Break comes as a stroke with neither a character nor a scan code.
const KeyStroke ctrlBreak{0, 0};

using tests::press;
using tests::scriptAnswer;
using tests::scriptDescentToTheFloor;

// Rows and columns count from 1 and lastColumn is included, so a position found in a full row's
// text is one less than its column.
std::string rowText(const TextScreen& screen, int page, int row, int firstColumn = 1, int lastColumn = 40) {
  std::string text;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    text += static_cast<char>(screen.cell(page, row, column).character);
  }
  return text;
}

std::string shownRowText(const platform::ScriptedDisplay& display, int row) {
  const platform::ScriptedDisplay::Shown& shown = display.lastShown();
  std::string text;
  for (int column = 1; column <= 40; ++column) {
    // The shown cells lie row after row from index 0: row 20, column 15 of a 40-column frame is 19
    // * 40 + 14 = 774.
    text += static_cast<char>(
        shown.cells[static_cast<std::size_t>((row - 1) * shown.columns + column - 1)].character);
  }
  return text;
}

// The game on the scripted platform, run frame by frame.
struct Flight {
  explicit Flight(std::uint8_t startScanByte = 0x9C) : machine(makeMachine(host, redirected, startScanByte)) {
    loop.startUp();
  }

  // One frame whose sample takes `step`; `answers` are typed at the game-over prompt in it.
  bool frame(Step step = {}, std::initializer_list<std::string_view> answers = {}) {
    // The order matters: the frame's sample takes the step first, and the prompt then reads the
    // answers queued behind it.
    host.keyboard.addStep(std::move(step));
    for (std::string_view answer : answers) scriptAnswer(host.keyboard, answer);
    return loop.runFrame();
  }
  // Nineteen frames take the ship from row 20 to row 39, the down key being pressed once and never
  // released. The twentieth crashes, so the answers go with that frame, and its result is
  // returned.
  bool descendToTheFloor(std::initializer_list<std::string_view> answers) {
    frame(press(down));
    for (int n = 2; n <= 19; ++n) frame();
    return frame({}, answers);
  }
  TextScreen& screen() { return machine.screen(); }

  // Static because it runs while Flight is still being built; it may use only what it is handed.
  static Machine makeMachine(ScriptedPlatform& host, const ConsoleRedirected& redirected,
                             std::uint8_t startScanByte) {
    host.keyboard.setStartScanByte(startScanByte);
    return Machine(host.platform(), redirected, [](Machine&) {});
  }

  // Members are built in this order, and it must stay so: the machine is made from host and
  // redirected, and the loop from the machine.
  ScriptedPlatform host;
  ConsoleRedirected redirected;
  Machine machine;
  FlightLoop loop{machine};
};

// How deep the walls of each new column are over the first 45 frames, the same on every run: five
// columns at 1, then a step of at most one a column.
constexpr std::array<int, 45> firstDepths = {1, 1, 1, 1, 1, 2, 1, 2, 3, 4, 3, 3, 4, 5, 5,
                                             6, 7, 6, 7, 7, 7, 8, 7, 7, 7, 6, 6, 6, 5, 4,
                                             5, 6, 6, 7, 8, 7, 8, 9, 8, 8, 7, 8, 9, 8, 8};

// A row of the playfield after `frames` frames as kinds (edge, rock, space; see cave_kinds.hpp): one
// new column a frame entering at the right, its walls as deep as the table says; the ship over it.
std::string expectedRowKinds(int frames, int row, int shipRow, int shipCol) {
  // Walks back from the newest column at the right: after 3 frames, columns 40, 39 and 38 take the
  // depths of frames 3, 2 and 1. Columns the cave has not reached stay blank, and after 45 frames
  // the first five have left the screen.
  std::string kinds(40, '.');
  for (int column = 40, frame = frames; column >= 1 && frame >= 1; --column, --frame)
    kinds[column - 1] = testing::expectedColumnKinds(firstDepths[frame - 1])[row - 1];
  // The ship covers six cells: the nose at shipCol and shipCol + 1, and a wing on the rows above
  // and below, one column further left. Strings count from 0, hence shipCol - 2 for a wing that
  // starts at column shipCol - 1.
  if (row == shipRow - 1 || row == shipRow + 1) kinds.replace(shipCol - 2, 2, ">-");
  if (row == shipRow) kinds.replace(shipCol - 1, 2, ">>");
  return kinds;
}

// The row's characters as kinds, the ship's kept as they are.
std::string rowKinds(const std::string& text) {
  std::string kinds;
  // The cast keeps 0xF7 positive; where char is signed it would reach kindOf as -9 and come out as
  // '?'.
  for (char c : text) kinds += c == '>' || c == '-' ? c : testing::kindOf(static_cast<unsigned char>(c));
  return kinds;
}

TEST(FlightLoop, StartUpDrawsOnPageOneAndShowsPageZero) {
  Flight flight;
  EXPECT_EQ(flight.screen().columns(), 40);
  EXPECT_EQ(flight.screen().rows(), 43);
  EXPECT_EQ(flight.screen().activePage(), 1);
  EXPECT_EQ(flight.screen().visiblePage(), 0);
  EXPECT_EQ(flight.host.keyboard.samples(), 0);
  EXPECT_EQ(flight.loop.shipRow(), 20);
  EXPECT_EQ(flight.loop.shipCol(), 20);
}

TEST(FlightLoop, CaveEntersFromTheRightAsTheGridAndTheWalkGiveIt) {
  Flight flight;
  // No key is needed: the deepest wall in the table is 9 rows, so the ship on rows 19 to 21 stays
  // clear throughout.
  for (int n = 1; n <= 45; ++n) {
    SCOPED_TRACE(::testing::Message() << "frame " << n);
    ASSERT_TRUE(flight.frame());
    for (int row = 1; row <= 40; ++row) {
      ASSERT_EQ(rowKinds(rowText(flight.screen(), 1, row)), expectedRowKinds(n, row, 20, 20))
          << "row " << row;
      ASSERT_EQ(rowText(flight.screen(), 0, row), rowText(flight.screen(), 1, row)) << "row " << row;
      ASSERT_EQ(shownRowText(flight.host.display, row), rowText(flight.screen(), 0, row)) << "row " << row;
    }
    // row 1 is edge or rock wherever it has been generated
    const std::size_t generated = n < 40 ? n : 40;
    EXPECT_EQ(rowText(flight.screen(), 1, 1).find_first_not_of(' '), 40 - generated);
  }
  EXPECT_EQ(flight.screen().visiblePage(), 0);
}

TEST(FlightLoop, CaveAndShipColours) {
  Flight flight;
  flight.frame();
  const TextScreen& screen = flight.screen();
  EXPECT_EQ(screen.cell(1, 1, 40).attribute, caveColors);
  // A cell the cave has not reached yet: blanks carry the cave's colours too.
  EXPECT_EQ(screen.cell(1, 20, 1).attribute, caveColors);
  EXPECT_EQ(screen.cell(1, 19, 19).attribute, wingColors);
  EXPECT_EQ(screen.cell(1, 19, 20).attribute, wingColors);
  EXPECT_EQ(screen.cell(1, 20, 20).attribute, noseColors);
  EXPECT_EQ(screen.cell(1, 20, 21).attribute, noseColors);
  EXPECT_EQ(screen.cell(1, 21, 19).attribute, wingColors);
  EXPECT_EQ(screen.cell(1, 21, 20).attribute, wingColors);
}

TEST(FlightLoop, NoFrameWhileTheSampledByteIsZero) {
  Flight flight(0);
  // Two empty steps go in ahead of the one frame() adds, so a single runFrame samples zero twice
  // before a byte arrives that lets it go on.
  flight.host.keyboard.addStep({});
  flight.host.keyboard.addStep({});
  EXPECT_TRUE(flight.frame(press(0x9C)));
  EXPECT_EQ(flight.host.keyboard.samples(), 3);
  EXPECT_EQ(flight.machine.random().state(), 0xB49EC3u);  // exactly one frame's draw
  EXPECT_EQ(rowText(flight.screen(), 1, 1, 39, 40), " \xF7");
}

TEST(FlightLoop, SteersByTheLastByteSampled) {
  struct Case {
    const char* name;
    Step step;
    int row;
    int col;
  };
  const Case cases[] = {
      {"up", press(up), 19, 20},
      {"down", press(down), 21, 20},
      {"right", press(right), 20, 21},
      {"left", press(left), 20, 19},
      {"up released", press(up | release), 20, 20},
      {"only the most recent of two keys", Step{{up, right}, {}}, 20, 21},
      {"pressed and released between samples", Step{{right, right | release}, {}}, 20, 20},
      {"a key that does not steer", press(0x1E), 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flight flight;
    flight.frame(c.step);
    EXPECT_EQ(flight.loop.shipRow(), c.row);
    EXPECT_EQ(flight.loop.shipCol(), c.col);
    EXPECT_EQ(rowText(flight.screen(), 1, c.row, c.col, c.col + 1), ">>");
  }
}

TEST(FlightLoop, HeldKeyMovesEveryFrameUntilReleased) {
  Flight flight;
  flight.frame(press(up));
  // An empty step leaves the last sampled byte as it was, so the ship climbs again: 20 to 19, 18
  // and 17 in three frames.
  flight.frame();
  flight.frame();
  EXPECT_EQ(flight.loop.shipRow(), 17);
  flight.frame(press(up | release));
  flight.frame();
  EXPECT_EQ(flight.loop.shipRow(), 17);
}

TEST(FlightLoop, ShipStopsAtTheBoundsOfItsRange) {
  struct Case {
    const char* name;
    std::uint8_t key;
    int framesToBound;
    int row;
    int col;
  };
  const Case cases[] = {
      {"up at row 2", up, 18, 2, 20},
      {"down at row 39", down, 19, 39, 20},
      {"right at column 38", right, 18, 20, 38},
      {"left at column 2", left, 18, 20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flight flight;
    flight.frame(press(c.key));
    for (int n = 2; n <= c.framesToBound; ++n) flight.frame();
    EXPECT_EQ(flight.loop.shipRow(), c.row);
    EXPECT_EQ(flight.loop.shipCol(), c.col);
    // Only the down case gets as far as a twentieth frame and uses the answer; the others stop
    // after nineteen and leave it unread.
    flight.frame({}, {""});  // at the floor this frame crashes
    EXPECT_EQ(flight.loop.shipRow(), c.row);
    EXPECT_EQ(flight.loop.shipCol(), c.col);
  }
}

TEST(FlightLoop, CrashOnTheEdgeAloneShowsGameOverOnPageOne) {
  Flight flight;
  flight.descendToTheFloor({""});
  const TextScreen& screen = flight.screen();
  // The first wall column entered at column 40 in frame 1 and stands at 40 - 19 = 21 in frame 20,
  // right ahead of the lower wing. The cells ahead of the nose and the upper wing are blank, so
  // this edge alone causes the crash.
  EXPECT_EQ(screen.cell(1, 40, 21).character, edge);
  EXPECT_EQ(screen.cell(1, 39, 22).character, ' ');
  EXPECT_EQ(screen.cell(1, 38, 21).character, ' ');

  EXPECT_EQ(rowText(screen, 1, 38, 19, 20), ">-");
  EXPECT_EQ(rowText(screen, 1, 39, 20, 21), ">>");
  EXPECT_EQ(rowText(screen, 1, 40, 19, 20), ">-");
  for (const auto& [row, column] : {std::pair{38, 19}, {38, 20}, {39, 20}, {39, 21}, {40, 19}, {40, 20}}) {
    EXPECT_EQ(screen.cell(1, row, column).attribute, crashColors) << row << ", " << column;
  }

  EXPECT_EQ(screen.visiblePage(), 1);
  EXPECT_EQ(rowText(screen, 1, 20, 15, 24), "GAME OVER!");
  EXPECT_EQ(rowText(screen, 1, 22, 12, 27), "Play again?(y/n)");
  for (int column = 15; column <= 24; ++column) EXPECT_EQ(screen.cell(1, 20, column).attribute, textColors);
  for (int column = 12; column <= 27; ++column) EXPECT_EQ(screen.cell(1, 22, column).attribute, textColors);
  EXPECT_EQ(shownRowText(flight.host.display, 20).substr(14, 10), "GAME OVER!");
}

TEST(FlightLoop, AnswerOtherThanNFliesOnWithPageOneShown) {
  for (const std::string_view answer : {"", "N"}) {
    SCOPED_TRACE(answer);
    Flight flight;
    flight.descendToTheFloor({answer});
    // the next frame flies up, away from the floor, drawn on the page that is shown
    EXPECT_TRUE(flight.frame(press(up)));
    EXPECT_EQ(flight.loop.shipRow(), 38);
    EXPECT_EQ(flight.screen().activePage(), 1);
    // Before a crash page 0 is shown and page 1 drawn on; afterwards page 1 is both, so the
    // display is compared with page 1 here.
    EXPECT_EQ(flight.screen().visiblePage(), 1);
    EXPECT_EQ(rowText(flight.screen(), 1, 20).find("GAME OVER!"), std::string::npos);
    for (int row = 1; row <= 40; ++row) {
      EXPECT_EQ(shownRowText(flight.host.display, row), rowText(flight.screen(), 1, row)) << "row " << row;
    }
  }
}

TEST(FlightLoop, AnswerThatIsNotOneItemIsAskedAgain) {
  Flight flight;
  // The comma makes two items where the prompt wants one, so the leading n does not end the game;
  // the second answer then flies on.
  EXPECT_TRUE(flight.descendToTheFloor({"n,y", ""}));
  EXPECT_EQ(rowText(flight.screen(), 1, 24, 1, 15), "Redo from start");
  EXPECT_EQ(rowText(flight.screen(), 1, 25, 1, 16), "Play again?(y/n)");
}

TEST(FlightLoop, EscapeEndsAfterItsFrameIsDrawnAndCopied) {
  Flight flight;
  EXPECT_TRUE(flight.frame());
  EXPECT_TRUE(flight.frame());
  EXPECT_FALSE(flight.frame(press(escape)));
  EXPECT_EQ(flight.machine.random().state(), 0x945B55u);  // the third frame drew its column
  EXPECT_EQ(rowText(flight.screen(), 0, 1), std::string(37, ' ') + "\xF7\xF7\xF7");
  for (int row = 1; row <= 40; ++row) {
    EXPECT_EQ(rowText(flight.screen(), 0, row), rowText(flight.screen(), 1, row)) << "row " << row;
  }
}

TEST(FlightLoop, BreakKeysDuringFlightAreThrownAway) {
  Flight flight;
  // The step has strokes but no scan bytes. The n is dropped along with the break keys, so it
  // cannot wait in the queue and answer a later prompt.
  EXPECT_TRUE(flight.frame(Step{{}, {ctrlC, ctrlBreak, KeyStroke{'n', 0x31}}}));
  EXPECT_FALSE(flight.machine.keyboard().eventWaiting());
  EXPECT_TRUE(flight.frame());
}

// The whole program, from start-up to its end.
struct ProgramRun {
  int run() { return runProgram(host.platform(), flightLoop); }
  ScriptedPlatform host;
};

TEST(FlightProgram, AnswerNEndsTheProgramNormally) {
  for (const std::string_view answer : {"n", " n ", "\"n\""}) {
    SCOPED_TRACE(answer);
    ProgramRun program;
    // The second argument is the step for the crashing frame; here it is empty, so the down key
    // still counts as held.
    scriptDescentToTheFloor(program.host.keyboard, {});
    scriptAnswer(program.host.keyboard, answer);
    EXPECT_EQ(program.run(), 0);
    // One sample for each of the twenty frames: the answer ends the program before another is
    // taken.
    EXPECT_EQ(program.host.keyboard.samples(), 20);
    EXPECT_TRUE(program.host.keyboard.scriptDone());
    EXPECT_EQ(program.host.streams.output(), "");
  }
}

TEST(FlightProgram, EscapeInACrashingFrameEndsAfterThePrompt) {
  // Escape replaces down as the last byte, but the ship is already at row 39 and still hits the
  // floor. The answer y would fly on by itself, so the end after 20 samples comes from Escape.
  ProgramRun program;
  scriptDescentToTheFloor(program.host.keyboard, press(escape));
  scriptAnswer(program.host.keyboard, "y");
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.host.keyboard.samples(), 20);
  EXPECT_TRUE(program.host.keyboard.scriptDone());
}

TEST(FlightProgram, BreakAtThePromptEndsWithTheBreakReport) {
  ProgramRun program;
  scriptDescentToTheFloor(program.host.keyboard, {});
  // The same stroke is thrown away during flight; at the prompt it ends the program.
  program.host.keyboard.addStep(Step{{}, {ctrlC}});
  program.host.keyboard.addCharacter(' ');  // for the return prompt
  EXPECT_EQ(program.run(), exitStatus::breakAtInput);
  const std::string& output = program.host.streams.output();
  const std::size_t breakAt = output.find("*Break*");
  // Must stop the test here, since the search below starts from this position.
  ASSERT_NE(breakAt, std::string::npos) << output;
  EXPECT_NE(output.find("Hit any key to return to system", breakAt), std::string::npos) << output;
  EXPECT_EQ(program.host.keyboard.samples(), 20);
}

TEST(FlightProgram, RedirectedInputIsReadToItsEndByTheFirstFrame) {
  ProgramRun program;
  // Holds an n and a Ctrl-C byte, yet the program neither waits for a crash nor reports a break:
  // it ends with status 0 after one sample.
  program.host.streams.redirectInput("n\r\n\x1b[A junk \x03");
  program.host.keyboard.addStep({});
  EXPECT_EQ(program.run(), 0);
  EXPECT_TRUE(program.host.streams.inputUsedUp());
  EXPECT_EQ(program.host.keyboard.samples(), 1);
  EXPECT_EQ(program.host.streams.output(), "");
}

}  // namespace
}  // namespace cavedart
