// What the presenter writes from one picture to the next: only the changes, the cursor, the notice
// for a small terminal, repaints, and the fixed enter and leave sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/terminal/present/presentation_sequences.hpp"
#include "hosts/terminal/present/presenter.hpp"
#include "tests/hosts/terminal/present/present_emulator.hpp"
#include "tests/hosts/terminal/present/present_page.hpp"

namespace cavedart::platform::terminal {
namespace {

constexpr TerminalTraits truecolour{ColourDepth::trueColour, true};
// Exactly the 40 by 43 cells of the page at two columns a cell, so no margin is left.
constexpr TerminalSize wideTerminal{80, 43};
// The first row, the first column and the columns per cell. Spare space is halved and rounded
// down: 101 by 50 leaves 21 columns and 7 rows, which gives {3, 10, 2}.
constexpr PagePlace widePlace{0, 0, 2};

// A frame of the game: cave rows with rock and edge, the ship in the middle.
TestPage cavePage() {
  TestPage page;
  for (int column = 1; column <= 40; ++column) {
    page.put(1, column, column % 3 == 0 ? "\xB2" : "\xF7", 0x0A);
    page.put(40, column, column % 4 == 0 ? "*" : "\xB2", 0x0A);
  }
  page.put(19, 19, ">-", 0x0C);
  page.put(20, 20, ">>", 0x0E);
  page.put(21, 19, ">-", 0x0C);
  return page;
}

// The final bytes of the CSI sequences in `bytes`.
std::string sequenceKinds(std::string_view bytes) {
  // Turns output into a short string that can be counted: a cursor move ending in H, some text and
  // a colour change ending in m give "Hm". A sequence cut off before its final byte adds nothing.
  std::string kinds;
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
    if (bytes[at] != '\x1b' || bytes[at + 1] != '[') continue;
    // Steps over ESC and [, then runs to the final byte, the first one from 0x40 to 0x7E. The
    // outer loop's own step moves past it.
    at += 2;
    while (at < bytes.size() && (bytes[at] < 0x40 || bytes[at] > 0x7E)) ++at;
    if (at < bytes.size()) kinds += bytes[at];
  }
  return kinds;
}

// Counts the letters of kinds that occur anywhere in `of`, not the string as a whole: "HmCm" with
// "HC" gives 2.
std::size_t countOf(const std::string& kinds, std::string_view of) {
  return static_cast<std::size_t>(std::count_if(
      kinds.begin(), kinds.end(), [&](char kind) { return of.find(kind) != std::string_view::npos; }));
}

// Keeps one presenter and the emulated screen it writes to together over several frames. The
// presenter writes only differences, so the emulator must receive each output in order to show the
// right picture.
struct Session {
  explicit Session(TerminalSize terminalSize, TerminalTraits traits = truecolour)
      : size(terminalSize), presenter(traits), emulator(terminalSize) {}

  std::string present(const TestPage& page) {
    std::string out;
    presenter.present(page.frame(), size, out);
    emulator.feed(out);
    return out;
  }

  // A test that changes this must resize the emulator as well before it presents again.
  TerminalSize size;
  Presenter presenter;
  Emulator emulator;
};

TEST(PresentChanges, OnlyTheChangedCellsAreWrittenAndAnUnchangedFrameWritesNothing) {
  Session session(wideTerminal);
  TestPage page = cavePage();
  session.present(page);
  // Empty means that not even the synchronized update markers are written.
  EXPECT_EQ(session.present(page), "");

  page.put(10, 5, "XYZ", 0x1E);  // a run in a new colour
  page.put(30, 20, "Q", 0x8C);   // a lone blinking cell
  std::string out = session.present(page);
  expectShowsPage(session.emulator, session.size, page, widePlace);
  EXPECT_TRUE(out.starts_with(synchronizedBegin) && out.ends_with(synchronizedEnd));
  std::string kinds = sequenceKinds(out);
  // H and C are counted together, so the presenter may reach a run by an absolute move or by a
  // move to the right.
  EXPECT_EQ(countOf(kinds, "HC"), 2u) << "one move for each run of changed cells";
  EXPECT_EQ(countOf(kinds, "m"), 2u) << "one colour change for each run";
  EXPECT_EQ(session.present(page), "");

  // Going back to the first page must restore the cells that were overwritten, with their colours.
  session.present(cavePage());
  expectShowsPage(session.emulator, session.size, cavePage(), widePlace);
}

TEST(PresentChanges, ACaveScrollingLeftIsDrawnRightFrameAfterFrame) {
  struct Case {
    const char* name;
    TerminalSize size;
    PagePlace place;
  };
  for (Case test : {Case{"one column a cell, no margin", {40, 43}, {0, 0, 1}},
                    Case{"two columns a cell, margins", {101, 50}, {3, 10, 2}}}) {
    SCOPED_TRACE(test.name);
    Session session(test.size);
    TestPage page = cavePage();
    for (int frame = 0; frame < 30; ++frame) {
      for (int row = 1; row <= 40; ++row) {
        // Moves the row one cell to the left, which works because its cells lie next to each other
        // in memory. The first cell lands in column 40, where the next line overwrites it.
        std::rotate(&page.at(row, 1), &page.at(row, 2), &page.at(row, 40) + 1);
        page.at(row, 40) = Cell{static_cast<std::uint8_t>((frame + row) % 5 == 0 ? 0xB2 : ' '), 0x0A};
      }
      page.put(1, 40, "\xF7", 0x0A);  // the same glyph enters again and again
      page.put(2, 40, "\xB2", 0x5E);  // other colours end the row before a moving one
      page.put(20 + frame % 3, 20, ">>", 0x0E);
      session.present(page);
    }
    // Compared once, after 30 frames, so an error left behind by an earlier frame and never
    // redrawn still shows.
    expectShowsPage(session.emulator, session.size, page, test.place);
  }
}

// Without colour, a cell with attribute 0x70 is shown in reverse video. Shifting such a row must
// not carry the reverse into the blank columns on either side.
TEST(PresentChanges, RowsShiftedInReverseVideoLeaveTheMarginsPlain) {
  Session session({101, 50}, TerminalTraits{ColourDepth::none, true});
  TestPage page;
  for (int column = 1; column <= 40; ++column)
    page.put(5, column, column % 2 == 0 ? "A" : " ", column % 3 == 0 ? 0x07 : 0x70);
  for (int frame = 0; frame < 3; ++frame) {
    std::rotate(&page.at(5, 1), &page.at(5, 2), &page.at(5, 40) + 1);
    session.present(page);
    for (int column = 0; column < 101; ++column) {
      // Page row 5 is terminal row 7, three rows of margin and four rows of page above it.
      Emulator::SeenCell seen = session.emulator.cell(7, column);
      // The 80 columns of the picture are 10 to 89. Halving the distance from column 10 finds the
      // cell, so columns 10 and 11 are cell 1, and 88 and 89 are cell 40.
      bool inside = column >= 10 && column < 90;
      bool light = inside && page.at(5, (column - 10) / 2 + 1).attribute == 0x70;
      EXPECT_EQ(seen.reverse, light) << "frame " << frame << ", column " << column;
    }
  }
}

TEST(PresentChanges, ARepaintIsWholeAfterInvalidateAMoveOrAColourSwitch) {
  TestPage page = cavePage();
  {
    SCOPED_TRACE("invalidate");
    Presenter presenter(truecolour);
    std::string out;
    presenter.present(page.frame(), wideTerminal, out);
    presenter.invalidate();
    // Leaves only the second picture in the output, the one that has to be complete without the
    // first.
    out.clear();
    presenter.present(page.frame(), wideTerminal, out);
    Emulator fresh(wideTerminal);
    // Fills the whole screen, so a cell that the repaint left out would still show an x.
    fresh.feed(std::string(80 * 43, 'x'));
    fresh.feed(out);
    expectShowsPage(fresh, wideTerminal, page, widePlace);
  }
  {
    SCOPED_TRACE("terminal grows");
    Session session({100, 50});
    session.present(page);
    // The left margin grows from 10 to 20 columns, so the picture changes place and the cells
    // already on the screen can't be kept.
    session.size = {120, 50};
    session.emulator.resize(session.size);
    session.present(page);
    expectShowsPage(session.emulator, session.size, page, {3, 20, 2});
  }
  {
    SCOPED_TRACE("colour switched off");
    Session session(wideTerminal);
    session.present(page);
    // No cell of the page changes, only the way it is shown, and that alone must bring a redraw.
    page.colourEnabled = false;
    session.present(page);
    // The ship's cell at page row 20, column 21: row 19 counted from 0, and (21 - 1) * 2 = column
    // 40. Its attribute 0x0E is a bright colour, of which only the bold remains.
    Emulator::SeenCell ship = session.emulator.cell(19, 40);
    EXPECT_EQ(ship.glyph, ">");
    EXPECT_TRUE(ship.bold);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&ship.foreground));
  }
}

TEST(PresentCursor, ShownWithItsShapeAtItsCellOrHidden) {
  struct Case {
    const char* name;
    TerminalSize size;
    // Shown or not, the row and column counted from 1, then the first and last line of the cursor
    // within the cell. A first line of 4 or less gives the block, 5 or more the underline.
    CursorView cursor;
    bool visible;
    int shape;
    // Counted from 0 on the terminal. Column 7 at two columns a cell is (7 - 1) * 2 = 12, and
    // column 41, one past the row's end, is held at the last column, 39.
    VTermPos position;
  };
  constexpr int underline = VTERM_PROP_CURSORSHAPE_UNDERLINE;
  constexpr int block = VTERM_PROP_CURSORSHAPE_BLOCK;
  for (Case test : {
           Case{"hidden", {40, 43}, {false, 5, 7, 7, 7}, false, block, {}},
           Case{"normal shape, a short cursor", {40, 43}, {true, 5, 7, 7, 7}, true, underline, {4, 6}},
           Case{"insert shape from half the cell", {40, 43}, {true, 5, 7, 4, 7}, true, block, {4, 6}},
           Case{"starting below half is normal", {40, 43}, {true, 5, 7, 5, 7}, true, underline, {4, 6}},
           Case{"double width: the cell's first column",
                {80, 43},
                {true, 5, 7, 7, 7},
                true,
                underline,
                {4, 12}},
           Case{"pending wrap stays in the last column",
                {40, 43},
                {true, 5, 41, 7, 7},
                true,
                underline,
                {4, 39}},
           Case{"centred", {60, 45}, {true, 1, 1, 7, 7}, true, underline, {1, 10}},
       }) {
    SCOPED_TRACE(test.name);
    Session session(test.size);
    TestPage page = cavePage();
    page.cursor = test.cursor;
    session.present(page);
    EXPECT_EQ(session.emulator.cursorVisible(), test.visible);
    if (!test.visible) continue;
    EXPECT_EQ(session.emulator.cursorShape(), test.shape);
    EXPECT_EQ(session.emulator.cursor().row, test.position.row);
    EXPECT_EQ(session.emulator.cursor().col, test.position.col);
    EXPECT_EQ(session.present(page), "");
    // Hiding the cursor changes no cell, yet it has to be written.
    page.cursor.shown = false;
    session.present(page);
    EXPECT_FALSE(session.emulator.cursorVisible());
  }
  // From the last change written, a row below the cursor
  Session session({40, 43});
  TestPage page = cavePage();
  session.present(page);
  // Writing this X leaves the terminal's cursor in the very column that is wanted, but one row too
  // low, so a move judged by the column alone would be missed.
  page.put(6, 8, "X");
  page.cursor = {true, 5, 9, 7, 7};
  session.present(page);
  EXPECT_EQ(session.emulator.cursor().row, 4);
  EXPECT_EQ(session.emulator.cursor().col, 8);
}

TEST(PresentTooSmall, TheNoticeSaysTheSizesAndGivesWayToThePicture) {
  Session session({39, 43});
  TestPage page = cavePage();
  session.present(page);
  std::vector<std::string> rows;
  for (int row = 0; row < 43; ++row) {
    std::string text = session.emulator.rowText(row);
    // For a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the row becomes
    // an empty string.
    rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(rows[18], "");
  // The notice's four lines are centred as one block: (43 - 4) / 2 = 19 rows above it, and (39 -
  // 35) / 2 = 2 columns beside its longest line, which the other lines share as their left edge.
  EXPECT_EQ(rows[19], "  The terminal is too small.");
  EXPECT_EQ(rows[20], "  Needed: 40 x 43");
  EXPECT_EQ(rows[21], "  It has: 39 x 43");
  EXPECT_EQ(rows[22], "  Enlarge it; Escape ends the flight.");
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(session.present(page), "");

  session.size = wideTerminal;
  session.emulator.resize(wideTerminal);
  session.present(page);
  expectShowsPage(session.emulator, session.size, page, widePlace);

  Session shortOfRows({80, 42});
  shortOfRows.present(page);
  // There is width for two columns a cell here, but the notice still asks for 40. The text starts
  // at column (80 - 35) / 2 = 22.
  EXPECT_EQ(shortOfRows.emulator.rowText(20).substr(22, 15), "Needed: 40 x 43") << "the least that will do";

  // Too small for the notice itself, which is then cut to the first two lines and to ten
  // characters each.
  Session tiny({10, 2});
  tiny.present(page);
  EXPECT_EQ(tiny.emulator.rowText(0), "The termin");
  EXPECT_EQ(tiny.emulator.rowText(1), "Needed: 40");
}

TEST(PresentStatus, ALineUnderThePictureWhereThereIsARowToSpare) {
  TestPage page = cavePage();
  // Three rows to spare put the picture on rows 1 to 43, counted from 0, and the status on row 44.
  // Its six letters leave (80 - 6) / 2 = 37 columns on each side.
  Session tall({80, 46});
  tall.present(page);
  EXPECT_TRUE(tall.presenter.setStatus("Paused"));
  EXPECT_FALSE(tall.presenter.setStatus("Paused")) << "no change";
  tall.present(page);
  EXPECT_EQ(tall.emulator.rowText(44), std::string(37, ' ') + "Paused" + std::string(37, ' '));
  EXPECT_EQ(tall.present(page), "") << "shown once";
  // An empty status must wipe the old one from the screen.
  tall.presenter.setStatus("");
  tall.present(page);
  expectShowsPage(tall.emulator, tall.size, page, PagePlace{1, 0, 2});

  tall.presenter.setStatus("Paused");
  tall.presenter.invalidate();
  tall.present(page);
  EXPECT_EQ(tall.emulator.rowText(44).substr(37, 6), "Paused") << "drawn again after a repaint";

  // The picture takes all 43 rows, so the status set below has nowhere to go and must not cover a
  // row of the picture.
  EXPECT_FALSE(Presenter::statusFits(43, wideTerminal));
  Session exact(wideTerminal);
  exact.presenter.setStatus("Paused");
  exact.present(page);
  expectShowsPage(exact.emulator, exact.size, page, widePlace);
}

TEST(PresentSequences, EnterTakesTheScreenAndLeaveGivesItBack) {
  // Enter takes the alternate screen, hides the cursor, and turns autowrap off and focus reports
  // on. Leave undoes these in reverse order and resets the colours and the cursor's shape before
  // it gives the screen back.
  EXPECT_EQ(presentationEnter, "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1004h");
  EXPECT_EQ(presentationLeave, "\x1b[?1004l\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l");

  Emulator emulator({20, 5});
  emulator.feed(presentationEnter);
  EXPECT_TRUE(emulator.alternateScreen());
  EXPECT_FALSE(emulator.cursorVisible());
  // Five more characters than the row holds; with autowrap on they would run into the second row.
  emulator.feed(std::string(25, 'x'));
  EXPECT_EQ(emulator.rowText(1), std::string(20, ' ')) << "autowrap is off";
  emulator.feed("\x1b[2 q");
  emulator.feed(presentationLeave);
  EXPECT_FALSE(emulator.alternateScreen());
  EXPECT_TRUE(emulator.cursorVisible());
  EXPECT_EQ(emulator.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
}

}  // namespace
}  // namespace cavedart::platform::terminal
