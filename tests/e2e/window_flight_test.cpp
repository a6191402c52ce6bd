// The game in its window: steered by real presses and releases, and drawn in the font's glyphs.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/e2e/window_session.hpp"

namespace cavedart::e2e {
namespace {

// Three frames a second: each frame is long beside the tools' own delays, and the cave reaches the
// ship's column only after some seconds.
constexpr int framesPerSecond = 3;

// The ship's row once it has stayed there for a frame time or more.
std::optional<int> settledShipRow(WindowGame& game) {
  std::optional<int> last;
  for (int tries = 0; tries < 40 && game.running(); ++tries) {
    std::optional<Screenshot> shot = game.screenshot();
    if (!shot) continue;
    std::optional<int> row = WindowView(*shot).rowShowing(shipColumn, vga::yellow);
    if (row && row == last) return row;
    last = row;
    std::this_thread::sleep_for(milliseconds{1000 / framesPerSecond + 50});
  }
  return std::nullopt;
}

TEST(WindowFlight, ATapMovesTheShipOneRowAndAHoldOneRowAFrame) {
  WindowSession session(launchWith({"--fps", std::to_string(framesPerSecond)}));
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  const std::optional<int> start = settledShipRow(session.game);
  ASSERT_EQ(start, 20);

  session.game.keys({"key", "Down"});
  const std::optional<int> tapped = settledShipRow(session.game);
  EXPECT_EQ(tapped, 21) << "a press and release between two frames is seen by one of them";

  // Two seconds held: six frame times.
  session.game.keys({"keydown", "Down", "sleep", "2", "keyup", "Down"});
  const std::optional<int> held = settledShipRow(session.game);
  ASSERT_TRUE(held && tapped);
  EXPECT_NEAR(*held - *tapped, 6, 1);

  session.game.keys({"key", "Escape"});
  EXPECT_EQ(session.game.waitForExit(), 0);
  EXPECT_EQ(session.game.errorOutput(), "");
}

TEST(WindowFlight, KeysHeldWhenTheFocusGoesAreLetGo) {
  WindowSession session(launchWith({"--fps", std::to_string(framesPerSecond)}));
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  ASSERT_EQ(settledShipRow(session.game), 20);
  session.game.keys({"keydown", "Down", "sleep", "0.7"});
  session.game.takeFocusAway();
  // Held on, the key would take the ship to the floor.
  const std::optional<int> row = settledShipRow(session.game);
  session.game.keys({"keyup", "Down"});
  ASSERT_TRUE(row);
  EXPECT_LT(*row, 26) << "the ship flew on after the focus had gone";
  session.game.sendSignal(SIGTERM);
  EXPECT_EQ(session.game.waitForExit(), 143);
}

TEST(WindowFlight, TheCrashShowsItsColoursAndGameOverInTheFontsGlyphsAndNEnds) {
  WindowSession session;
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  const std::optional<Screenshot> crashed = session.crashIntoCeiling();
  ASSERT_TRUE(crashed) << "no prompt after the crash";
  WindowView view(*crashed);
  // Only the ship's nose reaches the column after its own.
  const std::optional<int> shipRow = view.rowShowing(shipColumn + 1, vga::magenta);
  ASSERT_TRUE(shipRow) << "the crashed ship is drawn on magenta";
  for (const CellPosition cell :
       {CellPosition{*shipRow, shipColumn}, CellPosition{*shipRow - 1, shipColumn - 1},
        CellPosition{*shipRow + 1, shipColumn - 1}}) {
    EXPECT_TRUE(view.cellShows(cell, vga::magenta) && view.cellShows(cell, vga::yellow))
        << "at " << cell.row << "," << cell.column;
  }
  EXPECT_TRUE(view.showsText(gameOverAt, "GAME OVER!", brightWhiteOnBlack));

  // The line input's cursor blinks after the prompt, a bar across the bottom of its cell.
  const CellPosition cursor{promptAt.row, promptAt.column + 16};
  const auto barShown = [&](const Screenshot& shot) {
    return WindowView(shot).glyphDot(cursor, 3, 7) != vga::black;
  };
  EXPECT_TRUE(session.game.waitForPicture(barShown));
  EXPECT_TRUE(session.game.waitForPicture([&](const Screenshot& shot) { return !barShown(shot); }));

  session.game.keys({"type", "n"});
  EXPECT_TRUE(session.game.waitForPicture(
      [&](const Screenshot& shot) { return WindowView(shot).showsText(cursor, "n", brightWhiteOnBlack); }));
  session.game.keys({"key", "Return"});
  EXPECT_EQ(session.game.waitForExit(), 0);
  EXPECT_EQ(session.game.errorOutput(), "");
}

// Between whole multiples and below them the window's lines are of uneven height; every cell still
// shows what it shows at a whole multiple, dot for dot.
TEST(WindowFlight, AResizedWindowShowsEveryCellAsAtAWholeMultiple) {
  WindowSession session;
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  const std::optional<Screenshot> whole = session.crashIntoCeiling();
  ASSERT_TRUE(whole) << "no prompt after the crash";
  const WindowView reference(*whole);
  // The line input's cursor blinks; the rest of the prompt's page stands still.
  const CellPosition cursor{promptAt.row, promptAt.column + 16};
  struct Size {
    const char* name;
    int width;
    int height;
  };
  const Size sizes[] = {
      {"between once and twice", 1000, 700},
      {"smaller than once", 600, 450},
      {"the whole screen: twice, with black around it", 1920, 1080},
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.name);
    session.game.resize(size.width, size.height);
    const std::optional<Screenshot> resized = session.game.waitForPicture([&](const Screenshot& shot) {
      return shot.width == size.width && shot.height == size.height && WindowSession::atPrompt(shot);
    });
    ASSERT_TRUE(resized) << "no picture at the new size";
    const WindowView view(*resized);
    int differing = 0;
    for (int row = 1; row <= WindowView::rows; ++row) {
      for (int column = 1; column <= WindowView::columns; ++column) {
        if (CellPosition{row, column} == cursor) continue;
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            const bool same = view.glyphDot({row, column}, x, y) == reference.glyphDot({row, column}, x, y);
            differing += !same;
            EXPECT_TRUE(same || differing > 5) << "cell " << row << "," << column << " dot " << x << "," << y;
          }
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// A desktop whose entry's name is not the window's class shows the window as an unknown program,
// apart from its launcher and without its icon.
TEST(WindowDesktop, TheEntryNamesTheWindowsClass) {
  std::ifstream entry(CAVEDART_DESKTOP_ENTRY);
  ASSERT_TRUE(entry) << CAVEDART_DESKTOP_ENTRY;
  std::string named;
  for (std::string line; std::getline(entry, line);) {
    if (line.starts_with("StartupWMClass=")) named = line.substr(line.find('=') + 1);
  }
  ASSERT_FALSE(named.empty()) << "the entry has no StartupWMClass";
  WindowSession session;
  ASSERT_TRUE(session.game.findWindow()) << session.game.errorOutput();
  EXPECT_EQ(named, session.game.windowClass());
}

// Window managers that read no desktop entry show the window's own icon: the one the build drew.
TEST(WindowDesktop, TheWindowCarriesTheBuildsIcon) {
  std::ifstream file(CAVEDART_WINDOW_ICON_PIXELS, std::ios::binary);
  const std::string rgba((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(rgba.empty()) << CAVEDART_WINDOW_ICON_PIXELS;
  WindowSession session;
  ASSERT_TRUE(session.game.findWindow()) << session.game.errorOutput();
  const std::vector<unsigned long> icon = session.game.windowIcon();
  ASSERT_GE(icon.size(), 2U) << "no _NET_WM_ICON";
  const unsigned long size = icon[0];
  ASSERT_EQ(icon[1], size);
  ASSERT_EQ(size * size * 4, rgba.size());
  ASSERT_EQ(icon.size(), 2 + size * size);
  for (std::size_t i = 0; i < size * size; ++i) {
    const auto byte = [&](std::size_t channel) {
      return static_cast<unsigned long>(std::uint8_t(rgba[i * 4 + channel]));
    };
    const unsigned long argb = byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
    ASSERT_EQ(icon[2 + i], argb) << "pixel " << i % size << "," << i / size;
  }
}

}  // namespace
}  // namespace cavedart::e2e
