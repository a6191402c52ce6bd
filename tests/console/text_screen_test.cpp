/*
 * Checks the text screen that stands between a program and a character display: taking over the
 * start state, changing mode and page, colours, cursor, printing with wraps and shifts, and going
 * back at the end. A test builds a Rig, which couples a scripted display with the TextScreen that
 * takes it over, calls operations, then looks both at the screen's cells and cursor and at the
 * frames the display was given. Counting frames is how a test tells a visible change from one on a
 * hidden page. Tables of cases drive the parameterised suites, and errorOf turns a refusal into
 * its error code, 0 meaning success.
 */
#include "console/text_screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_platform.hpp"
#include "runtime/program_end.hpp"
#include "tests/console/screen_picture.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/error_of.hpp"

namespace cavedart {
namespace {

using platform::DisplayClass;
using platform::DisplayStartState;
using platform::ScriptedDisplay;

// Class and start state have to be set before a TextScreen sees the display, because its
// constructor takes the start state over. Returning the finished display lets Rig do this in a
// member initialiser.
ScriptedDisplay displayWith(DisplayClass displayClass, const DisplayStartState& start) {
  ScriptedDisplay display;
  display.setDisplayClass(displayClass);
  display.setStartState(start);
  return display;
}

// A display of the given class and start state with the text screen that takes it over.
struct Rig {
  explicit Rig(DisplayClass displayClass = DisplayClass::vga, const DisplayStartState& start = {})
      : display(displayWith(displayClass, start)) {}
  int shows() const { return static_cast<int>(display.shown().size()); }

  // Has to stay above screen: members are built in declaration order, and the TextScreen is
  // constructed from this display.
  ScriptedDisplay display;
  TextScreen screen{display};
};

// The game's screen: 40 x 43 on a VGA, with nothing shown yet.
struct GameRig : Rig {
  GameRig() {
    screen.setSize(40, 43);
    // Taken after setSize, which shows a frame of its own, so that newShows counts just the frames
    // a test causes.
    shownBefore = shows();
  }
  int newShows() const { return shows() - shownBefore; }
  int shownBefore = 0;
};

constexpr std::uint16_t illegal = error::illegalFunctionCall;

// Leaves the cursor just after the text, so three characters from column 1 end at column 4 and a
// character in the last column leaves a pending wrap. The text goes through writeCharacter, where
// a control code acts instead of being drawn. The cast keeps bytes above 0x7F from turning
// negative where char is signed.
void put(TextScreen& screen, int row, int column, std::string_view text) {
  screen.locate(row, column);
  for (char c : text) screen.writeCharacter(static_cast<std::uint8_t>(c));
}

// ---- program start

struct StartCase {
  const char* name;
  DisplayClass displayClass;
  DisplayStartState start;
  int columns, rows, pageCount;
  bool colorEnabled;
  int page, cursorRow, cursorColumn, cursorLine;
};

class StartTest : public testing::TestWithParam<StartCase> {};

// Nothing but the constructor runs, so the zero frames show that taking over is silent; what the
// start state calls for waits for the first operation. The viewport ends one row above the
// screen's last row, where the key line goes: row 24 of 25, or 42 of 43.
TEST_P(StartTest, TakesOverTheDisplay) {
  const StartCase& c = GetParam();
  Rig rig(c.displayClass, c.start);
  const TextScreen& screen = rig.screen;
  EXPECT_EQ(screen.columns(), c.columns);
  EXPECT_EQ(screen.rows(), c.rows);
  EXPECT_EQ(screen.pageCount(), c.pageCount);
  EXPECT_EQ(screen.colorEnabled(), c.colorEnabled);
  EXPECT_EQ(screen.activePage(), c.page);
  EXPECT_EQ(screen.visiblePage(), c.page);
  EXPECT_EQ(screen.cursorRow(), c.cursorRow);
  EXPECT_EQ(screen.cursorColumn(), c.cursorColumn);
  EXPECT_EQ(screen.cursorStartLine(), c.cursorLine);
  EXPECT_EQ(screen.cursorEndLine(), c.cursorLine);
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.attribute(), 7);
  EXPECT_EQ(screen.viewTop(), 1);
  EXPECT_EQ(screen.viewBottom(), c.rows - 1);
  EXPECT_EQ(rig.shows(), 0);
}

DisplayStartState text(int columns, int rows, int page = 0, int cursorRow = 1, int cursorColumn = 1) {
  return DisplayStartState{true, true, columns, rows, page, cursorRow, cursorColumn, 6, 7};
}

// The cursor at (5, 5) lets the cases see that a position from a graphics mode isn't taken over:
// they expect (1, 1).
DisplayStartState graphics(int columns, int rows) {
  return DisplayStartState{false, true, columns, rows, 0, 5, 5, 6, 7};
}

// A start state the screen can represent is taken over with its page and cursor, except that a
// cursor on the last row goes up by one, from 43 to 42. Otherwise page and position are lost: 30
// rows become 25, 43 rows on a CGA become 25, 40 columns on a monochrome display become 80, and
// page 5 of a CGA with pages 0 to 3 becomes page 0. A graphics mode keeps a size the class
// accepts, such as 80 by 50 on a VGA.
INSTANTIATE_TEST_SUITE_P(Screens, StartTest,
                         testing::Values(StartCase{"vgaColourText", DisplayClass::vga, text(80, 25, 0, 5, 10),
                                                   80, 25, 8, true, 0, 5, 10, 7},
                                         StartCase{"monochrome", DisplayClass::monochrome,
                                                   text(80, 25, 0, 3, 3), 80, 25, 1, false, 0, 3, 3, 12},
                                         StartCase{"shownPageTaken", DisplayClass::vga,
                                                   text(40, 25, 3, 2, 39), 40, 25, 8, true, 3, 2, 39, 7},
                                         StartCase{"cursorOnLastRowGoesUpOne", DisplayClass::ega,
                                                   text(80, 43, 0, 43, 4), 80, 43, 4, true, 0, 42, 4, 7},
                                         StartCase{"graphicsAt40Columns", DisplayClass::vga, graphics(40, 25),
                                                   40, 25, 8, true, 0, 1, 1, 7},
                                         StartCase{"graphicsKeepsAcceptedRows", DisplayClass::vga,
                                                   graphics(80, 50), 80, 50, 4, true, 0, 1, 1, 7},
                                         StartCase{"rowsOutsideTheTable", DisplayClass::vga,
                                                   text(40, 30, 0, 5, 5), 40, 25, 8, true, 0, 1, 1, 7},
                                         StartCase{"rowsTheClassRefuses", DisplayClass::cga,
                                                   text(80, 43, 0, 5, 5), 80, 25, 4, true, 0, 1, 1, 7},
                                         StartCase{"fortyColumnsOnMonochrome", DisplayClass::monochrome,
                                                   text(40, 25), 80, 25, 1, false, 0, 1, 1, 12},
                                         StartCase{"pageBeyondTheCount", DisplayClass::cga,
                                                   text(80, 25, 5, 5, 5), 80, 25, 4, true, 0, 1, 1, 7}),
                         caseName);

TEST(TextScreenStart, CursorOnTheLastRowShiftsTheViewportAtTheFirstOperationOnly) {
  Rig rig(DisplayClass::vga, text(80, 25, 0, 25, 1));
  // Reading a cell changes nothing itself, yet as the first operation it carries out the shift
  // that the cursor on row 25 calls for. That shift is the one frame, and the later calls must not
  // repeat it.
  rig.screen.readCell(1, 1, 0);
  EXPECT_EQ(rig.shows(), 1);
  rig.screen.readCell(1, 1, 0);
  rig.screen.locate(1, 1);
  EXPECT_EQ(rig.shows(), 1);
}

TEST(TextScreenStart, AModeItCannotRepresentIsReplacedAtTheFirstOperation) {
  Rig rig(DisplayClass::vga, graphics(40, 25));
  // The first operation replaces the graphics mode by a blank text screen of the same size;
  // building the TextScreen doesn't, and the second read doesn't do it again. The frame count is
  // asserted before lastShown is used.
  rig.screen.readCell(1, 1, 0);
  ASSERT_EQ(rig.shows(), 1);
  EXPECT_EQ(rig.display.lastShown().columns, 40);
  EXPECT_EQ(rig.display.lastShown().rows, 25);
  EXPECT_EQ(rig.display.lastShown().cells, std::vector<Cell>(40 * 25));
  rig.screen.readCell(1, 1, 0);
  EXPECT_EQ(rig.shows(), 1);
}

TEST(TextScreenStart, ARepresentableStartShowsNothingUntilSomethingChanges) {
  Rig rig(DisplayClass::vga, text(80, 25, 0, 5, 5));
  // A read, a colour for later text and a request for the mode in force: none of the three alters
  // a visible cell or the cursor, so even the first operation stays silent.
  rig.screen.readCell(1, 1, 0);
  rig.screen.setColor(14);
  rig.screen.setTextMode(0);
  EXPECT_EQ(rig.shows(), 0);
}

struct OutOfByteCase {
  const char* name;
  std::function<void(TextScreen&)> call;
};

class OutOfByteFirstCallTest : public testing::TestWithParam<OutOfByteCase> {};

// A value outside a byte fails before anything else: the call does not count as the first operation.
TEST_P(OutOfByteFirstCallTest, LeavesTheStartScreenUntouched) {
  // The start cursor on row 25 makes a counted first operation detectable: it would shift the
  // viewport and show a frame, and restoreStartScreen would then have something to undo. Zero
  // frames after both calls mean that the byte check came first.
  Rig rig(DisplayClass::vga, text(80, 25, 0, 25, 3));
  EXPECT_EQ(errorOf([&] { GetParam().call(rig.screen); }), illegal);
  rig.screen.restoreStartScreen();
  EXPECT_EQ(rig.shows(), 0);
  EXPECT_FALSE(rig.screen.cursorVisible());
}

// The values lie outside 0 to 255. The setSize case uses 256 because -1 means something there:
// keep the present value.
INSTANTIATE_TEST_SUITE_P(
    Calls, OutOfByteFirstCallTest,
    testing::Values(OutOfByteCase{"setTextMode", [](TextScreen& s) { s.setTextMode(0, omitted, -1); }},
                    OutOfByteCase{"setSize", [](TextScreen& s) { s.setSize(40, 256); }},
                    OutOfByteCase{"setColor", [](TextScreen& s) { s.setColor(-3); }},
                    OutOfByteCase{"locate", [](TextScreen& s) { s.locate(omitted, omitted, 256); }}),
    caseName);

// ---- geometries

struct GeometryCase {
  const char* name;
  DisplayClass displayClass;
  int columns, rows;
  int pageCount;  // 0: refused
};

class GeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, SetSizeAcceptsWhatTheClassShows) {
  const GeometryCase& c = GetParam();
  // Starting at 80 by 25 lets a refused case show that both the size and the display were left
  // alone. Such a case returns early, before the calls that expect success.
  Rig rig(c.displayClass, text(80, 25));
  if (c.pageCount == 0) {
    EXPECT_EQ(errorOf([&] {
                rig.screen.setSize(static_cast<std::int16_t>(c.columns), static_cast<std::int16_t>(c.rows));
              }),
              illegal);
    EXPECT_EQ(rig.screen.columns(), 80);
    EXPECT_EQ(rig.screen.rows(), 25);
    EXPECT_EQ(rig.shows(), 0);
    return;
  }
  rig.screen.setSize(static_cast<std::int16_t>(c.columns), static_cast<std::int16_t>(c.rows));
  EXPECT_EQ(rig.screen.columns(), c.columns);
  EXPECT_EQ(rig.screen.rows(), c.rows);
  EXPECT_EQ(rig.screen.pageCount(), c.pageCount);
}

// Page counts don't follow from the number of cells alone: a VGA has eight pages at 40 by 43 but
// four at both 40 by 50 and 80 by 50. The class matters too: ega64k has half the pages of ega at
// the sizes listed for both, 4 against 8 at 80 by 25 and 2 against 4 at 80 by 43. 43 rows pass on
// ega but not on egaOn200LineColour, and 80 by 30 and 60 by 25 are refused even on a VGA.
INSTANTIATE_TEST_SUITE_P(
    Classes, GeometryTest,
    testing::Values(GeometryCase{"monochromeRefuses40Columns", DisplayClass::monochrome, 40, 25, 0},
                    GeometryCase{"monochromeHasOnePage", DisplayClass::monochrome, 80, 25, 1},
                    GeometryCase{"monochromeRefuses43Rows", DisplayClass::monochrome, 80, 43, 0},
                    GeometryCase{"cga40x25", DisplayClass::cga, 40, 25, 8},
                    GeometryCase{"cga80x25", DisplayClass::cga, 80, 25, 4},
                    GeometryCase{"cgaRefuses43Rows", DisplayClass::cga, 40, 43, 0},
                    GeometryCase{"ega64k80x25", DisplayClass::ega64k, 80, 25, 4},
                    GeometryCase{"ega64k40x43", DisplayClass::ega64k, 40, 43, 4},
                    GeometryCase{"ega64k80x43", DisplayClass::ega64k, 80, 43, 2},
                    GeometryCase{"ega80x25", DisplayClass::ega, 80, 25, 8},
                    GeometryCase{"ega40x43", DisplayClass::ega, 40, 43, 8},
                    GeometryCase{"ega80x43", DisplayClass::ega, 80, 43, 4},
                    GeometryCase{"egaRefuses50Rows", DisplayClass::ega, 80, 50, 0},
                    GeometryCase{"egaOn200LinesRefuses43Rows", DisplayClass::egaOn200LineColour, 80, 43, 0},
                    GeometryCase{"egaOn200Lines40x25", DisplayClass::egaOn200LineColour, 40, 25, 8},
                    GeometryCase{"mcgaRefuses43Rows", DisplayClass::mcga, 40, 43, 0},
                    GeometryCase{"mcga80x25", DisplayClass::mcga, 80, 25, 8},
                    GeometryCase{"vga40x43", DisplayClass::vga, 40, 43, 8},
                    GeometryCase{"vga80x43", DisplayClass::vga, 80, 43, 4},
                    GeometryCase{"vga40x50", DisplayClass::vga, 40, 50, 4},
                    GeometryCase{"vga80x50", DisplayClass::vga, 80, 50, 4},
                    GeometryCase{"vgaRefusesRowsOutsideTheTable", DisplayClass::vga, 80, 30, 0},
                    GeometryCase{"vgaRefusesColumnsOutsideTheTable", DisplayClass::vga, 60, 25, 0}),
    caseName);

// ---- setSize

TEST(TextScreenSetSize, SetsTheModeAfreshButKeepsColoursAndFlags) {
  Rig rig(DisplayClass::vga, text(80, 25, 0, 5, 5));
  TextScreen& screen = rig.screen;
  // Text is left on pages 1 and 0 so that the loop below can tell a blanking of all pages from one
  // of the active page alone.
  screen.setTextMode(0, omitted, 1);
  put(screen, 3, 4, "page1");
  screen.setTextMode(0, omitted, 0, 1);
  put(screen, 2, 2, "page0");
  // Has to come after the page changes, because changing pages sets the attribute back to 7.
  screen.setColor(14, 5);
  screen.locate(omitted, omitted, 1, 2, 3);
  screen.toggleKeyLine();
  const int showsBefore = rig.shows();

  screen.setSize(40, 43);
  EXPECT_EQ(rig.shows(), showsBefore + 1);
  EXPECT_EQ(screen.pageCount(), 8);
  EXPECT_EQ(screen.activePage(), 0);
  EXPECT_EQ(screen.visiblePage(), 0);
  EXPECT_EQ(screen.viewBottom(), 42);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cursorStartLine(), 7);
  EXPECT_EQ(screen.cursorEndLine(), 7);
  EXPECT_EQ(screen.attribute(), 0x5E);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_TRUE(screen.keyLineShown());
  for (int page = 0; page < screen.pageCount(); ++page) {
    EXPECT_EQ(screen.cell(page, 2, 2), Cell{}) << page;
    EXPECT_EQ(screen.cell(page, 3, 4), Cell{}) << page;
  }
  // Page 1's remembered position is (1, 1) now.
  screen.setTextMode(0, omitted, 1);
  // The put on page 1 had left its cursor at (3, 9).
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(TextScreenSetSize, TheCurrentSizeChangesNothing) {
  GameRig rig;
  put(rig.screen, 2, 2, "x");
  // The explicit size and the two calls with -1, which keeps a value, all name the size in force.
  // No mode is set, so the x survives and the one new frame is the put's.
  rig.screen.setSize(40, 43);
  rig.screen.setSize(-1, -1);
  rig.screen.setSize(40, -1);
  EXPECT_EQ(rig.screen.cell(0, 2, 2).character, 'x');
  EXPECT_EQ(rig.screen.cursorColumn(), 3);
  EXPECT_EQ(rig.newShows(), 1);
}

TEST(TextScreenSetSize, MinusOneKeepsOneValue) {
  Rig rig(DisplayClass::vga, text(40, 25));
  rig.screen.setSize(-1, 43);
  EXPECT_EQ(rig.screen.columns(), 40);
  EXPECT_EQ(rig.screen.rows(), 43);
}

TEST(TextScreenSetSize, ValuesOutsideAByteFailAndChangeNothing) {
  // -1 would mean keep, but -2 is refused just as 256 and 300 are. A fresh rig per pair keeps one
  // refusal from hiding what another changed.
  for (auto [columns, rows] :
       {std::pair<std::int16_t, std::int16_t>{256, 25}, {-2, 25}, {40, -2}, {40, 300}}) {
    GameRig rig;
    put(rig.screen, 2, 2, "x");
    EXPECT_EQ(errorOf([&] { rig.screen.setSize(columns, rows); }), illegal) << columns << " x " << rows;
    EXPECT_EQ(rig.screen.columns(), 40);
    EXPECT_EQ(rig.screen.rows(), 43);
    EXPECT_EQ(rig.screen.cell(0, 2, 2).character, 'x');
  }
}

// ---- setTextMode

struct TextModeCase {
  const char* name;
  std::function<void(TextScreen&)> call;
  // When this isn't 0 the fields after it are not compared and keep their defaults.
  std::uint16_t error;
  int activePage = 0;
  int visiblePage = 0;
  std::uint8_t attribute = 0;
  bool blanked = false;
};

class SetTextModeTest : public testing::TestWithParam<TextModeCase> {};

TEST_P(SetTextModeTest, WorksOutTheRequestedState) {
  const TextModeCase& c = GetParam();
  GameRig rig;
  TextScreen& screen = rig.screen;
  // The A and the colours 15 on 1 are the marks to look for afterwards: 0x1F means the attribute
  // was kept, 7 that it was reset, and a space at (2, 2) of page 0 that the mode was set afresh.
  put(screen, 2, 2, "A");
  screen.setColor(15, 1);
  EXPECT_EQ(errorOf([&] { c.call(screen); }), c.error);
  if (c.error != 0) return;
  EXPECT_EQ(screen.activePage(), c.activePage);
  EXPECT_EQ(screen.visiblePage(), c.visiblePage);
  EXPECT_EQ(screen.attribute(), c.attribute);
  EXPECT_EQ(screen.cell(0, 2, 2).character, c.blanked ? ' ' : 'A');
}

// Asking for the state in force changes nothing, not even the colours. A change of page resets the
// attribute to 7 but keeps the cells, while a change of the colour switch sets the mode and blanks
// them. An active page given alone is shown as well, so page 2 becomes both; a visible page given
// alone leaves the active page at 0. This screen has pages 0 to 7, so 8 is refused for either. The
// mode may be omitted if a page is given, but a call without arguments is refused.
INSTANTIATE_TEST_SUITE_P(
    Calls, SetTextModeTest,
    testing::Values(
        TextModeCase{"currentStateChangesNothing", [](TextScreen& s) { s.setTextMode(0); }, 0, 0, 0, 0x1F,
                     false},
        TextModeCase{"pagesResetTheColours", [](TextScreen& s) { s.setTextMode(0, omitted, 1, 0); }, 0, 1, 0,
                     7, false},
        TextModeCase{"activePageAloneIsShownToo", [](TextScreen& s) { s.setTextMode(0, omitted, 2); }, 0, 2,
                     2, 7, false},
        TextModeCase{"visiblePageAlone", [](TextScreen& s) { s.setTextMode(omitted, omitted, omitted, 3); },
                     0, 0, 3, 7, false},
        TextModeCase{"colourSwitchOffSetsTheMode", [](TextScreen& s) { s.setTextMode(0, 0); }, 0, 0, 0, 7,
                     true},
        TextModeCase{"pageNotBelowTheCount", [](TextScreen& s) { s.setTextMode(0, omitted, 8, 0); }, illegal},
        TextModeCase{"visiblePageNotBelowTheCount", [](TextScreen& s) { s.setTextMode(0, omitted, 0, 8); },
                     illegal},
        TextModeCase{"noArgument", [](TextScreen& s) { s.setTextMode(); }, illegal},
        TextModeCase{"otherMode", [](TextScreen& s) { s.setTextMode(1); }, illegal},
        TextModeCase{"modeAboveAByte", [](TextScreen& s) { s.setTextMode(256); }, illegal},
        TextModeCase{"negativeColourSwitch", [](TextScreen& s) { s.setTextMode(0, -1); }, illegal},
        TextModeCase{"negativePageBeforeTheSameState", [](TextScreen& s) { s.setTextMode(0, omitted, -1); },
                     illegal}),
    caseName);

// A cursor position belongs to its page: (5, 6) is put away when page 1 becomes active and comes
// back with page 0, and (9, 10) does the same for page 1. Page 1 begins at (1, 1) since nothing
// has moved its cursor yet.
TEST(TextScreenSetTextMode, EachPageRemembersItsCursor) {
  GameRig rig;
  TextScreen& screen = rig.screen;
  screen.locate(5, 6);
  screen.setTextMode(0, omitted, 1, 0);
  EXPECT_EQ(screen.cursorRow(), 1);
  screen.locate(9, 10);
  screen.setTextMode(0, omitted, 0);
  EXPECT_EQ(screen.cursorRow(), 5);
  EXPECT_EQ(screen.cursorColumn(), 6);
  screen.setTextMode(0, omitted, 1);
  EXPECT_EQ(screen.cursorRow(), 9);
  EXPECT_EQ(screen.cursorColumn(), 10);
}

TEST(TextScreenSetTextMode, ChangingTheColourSwitchResetsPositionsAndShape) {
  GameRig rig;
  TextScreen& screen = rig.screen;
  screen.setTextMode(0, omitted, 1);
  screen.locate(9, 10, 0, 2, 3);
  screen.setTextMode(0, 0, 1);
  EXPECT_FALSE(screen.colorEnabled());
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cursorStartLine(), 7);
  EXPECT_FALSE(rig.display.lastShown().colourEnabled);
  // The mode given alone asks for colour.
  screen.setTextMode(0);
  // Colour was off, so the call that changes nothing on a screen with colour on does set the mode
  // here, and with no page named it goes back to page 0.
  EXPECT_TRUE(screen.colorEnabled());
  EXPECT_EQ(screen.activePage(), 0);
}

TEST(TextScreenSetTextMode, AMonochromeDisplayKeepsItsCellsWhenTheColourSwitchChanges) {
  Rig rig(DisplayClass::monochrome, text(80, 25));
  put(rig.screen, 2, 2, "A");
  // The switch starts off on a monochrome display. Turning it on changes the flag without setting
  // the mode, so the A stays, where the VGA screen is blanked when its switch changes.
  rig.screen.setTextMode(0, 1);
  EXPECT_TRUE(rig.screen.colorEnabled());
  EXPECT_EQ(rig.screen.cell(0, 2, 2).character, 'A');
}

TEST(TextScreenSetTextMode, ShowsTheNewVisiblePageOnce) {
  GameRig rig;
  rig.screen.setTextMode(0, omitted, 1, 0);
  // Page 1 is active but page 0 is visible, so the text reaches the cells and not the display.
  // Making page 1 visible then shows it finished, in one frame.
  put(rig.screen, 1, 1, "P1");
  EXPECT_EQ(rig.newShows(), 0);
  rig.screen.setTextMode(0, omitted, 1, 1);
  ASSERT_EQ(rig.newShows(), 1);
  EXPECT_EQ(screenPicture(rig.display.lastShown(), {1, 1, 1, 4}), "\nP1  |....\n");
}

// ---- setColor

struct ColorCase {
  const char* name;
  Argument foreground, background, border;
  std::uint16_t error;
  // Expected after the call, whether it succeeds or not: a refused one must leave the 0x5E set
  // first.
  std::uint8_t attribute;
};

class SetColorTest : public testing::TestWithParam<ColorCase> {};

TEST_P(SetColorTest, MakesTheAttribute) {
  const ColorCase& c = GetParam();
  GameRig rig;
  rig.screen.setColor(14, 5);
  EXPECT_EQ(errorOf([&] { rig.screen.setColor(c.foreground, c.background, c.border); }), c.error);
  EXPECT_EQ(rig.screen.attribute(), c.attribute);
}

// The attribute is the foreground's low four bits, plus 16 times the background's low three bits,
// plus 128 for a foreground of 16 or more. So 16 on 1 gives 128 + 16 + 0 = 144, and 7 on 9 gives
// 0x17 because 9 shows as 1. An omitted half comes from the 0x5E in force: 15 alone gives 0x5F,
// background 1 alone 0x1E. Border 16 is refused together with valid colours 0 and 0, and the
// unchanged 0x5E shows that the values are checked before the attribute is stored.
INSTANTIATE_TEST_SUITE_P(Calls, SetColorTest,
                         testing::Values(ColorCase{.name = "foregroundKeepsTheBackground",
                                                   .foreground = 15,
                                                   .background = omitted,
                                                   .border = omitted,
                                                   .error = 0,
                                                   .attribute = 0x5F},
                                         ColorCase{.name = "backgroundAlone",
                                                   .foreground = omitted,
                                                   .background = 1,
                                                   .border = omitted,
                                                   .error = 0,
                                                   .attribute = 0x1E},
                                         ColorCase{.name = "blinkingBlackOnBlue",
                                                   .foreground = 16,
                                                   .background = 1,
                                                   .border = omitted,
                                                   .error = 0,
                                                   .attribute = 144},
                                         ColorCase{.name = "brightBackgroundShowsDark",
                                                   .foreground = 7,
                                                   .background = 9,
                                                   .border = omitted,
                                                   .error = 0,
                                                   .attribute = 0x17},
                                         ColorCase{.name = "borderAloneKeepsTheAttribute",
                                                   .foreground = omitted,
                                                   .background = omitted,
                                                   .border = 3,
                                                   .error = 0,
                                                   .attribute = 0x5E},
                                         ColorCase{.name = "foregroundAbove31",
                                                   .foreground = 32,
                                                   .background = omitted,
                                                   .border = omitted,
                                                   .error = illegal,
                                                   .attribute = 0x5E},
                                         ColorCase{.name = "backgroundAbove15",
                                                   .foreground = 0,
                                                   .background = 16,
                                                   .border = omitted,
                                                   .error = illegal,
                                                   .attribute = 0x5E},
                                         ColorCase{.name = "borderAbove15",
                                                   .foreground = 0,
                                                   .background = 0,
                                                   .border = 16,
                                                   .error = illegal,
                                                   .attribute = 0x5E},
                                         ColorCase{.name = "negative",
                                                   .foreground = -1,
                                                   .background = omitted,
                                                   .border = omitted,
                                                   .error = illegal,
                                                   .attribute = 0x5E},
                                         ColorCase{.name = "noArgument",
                                                   .foreground = omitted,
                                                   .background = omitted,
                                                   .border = omitted,
                                                   .error = illegal,
                                                   .attribute = 0x5E}),
                         caseName);

TEST(TextScreenSetColor, AppliesToWhatIsWrittenNextOnly) {
  GameRig rig;
  put(rig.screen, 1, 1, "a");
  rig.screen.setColor(14, 5);
  put(rig.screen, 1, 2, "b");
  EXPECT_EQ(screenPicture(rig.screen, 0, {1, 1, 1, 3}, {{0x07, '.'}, {0x5E, 'Y'}}), "\nab |.Y.\n");
}

TEST(TextScreenSetColor, OnlyA200LineColourDisplayShowsTheBorder) {
  Rig cga(DisplayClass::cga, text(80, 25));
  // Both screens store border 3, but the CGA shows 19, which is 3 + 16, and the VGA has no border
  // value to show. border and shownBorder therefore can't stand in for each other.
  cga.screen.setColor(1, 9, 3);
  EXPECT_EQ(cga.screen.border(), 3);
  EXPECT_EQ(cga.screen.shownBorder(), 19);
  Rig vga;
  vga.screen.setColor(1, 9, 3);
  EXPECT_EQ(vga.screen.border(), 3);
  EXPECT_EQ(vga.screen.shownBorder(), std::nullopt);
}

// ---- locate

struct LocateCase {
  const char* name;
  Argument row, column, visible, startLine, endLine;
  std::uint16_t error;
};

class LocateTest : public testing::TestWithParam<LocateCase> {};

TEST_P(LocateTest, ChecksItsArguments) {
  const LocateCase& c = GetParam();
  GameRig rig;
  EXPECT_EQ(errorOf([&] { rig.screen.locate(c.row, c.column, c.visible, c.startLine, c.endLine); }), c.error);
  if (c.error == 0 && c.row) {
    EXPECT_EQ(rig.screen.cursorRow(), *c.row);
  }
  if (c.error == 0 && c.column) {
    EXPECT_EQ(rig.screen.cursorColumn(), *c.column);
  }
}

// Rows run from 1 to 43 and columns from 1 to 40. Row 43 lies below the viewport but is accepted
// while the key line is off. Visibility is 0 or 1, and the shape lines go from 0 to 31. An end
// line needs a start line with it, whereas a start line may stand alone. A row of -1 and a column
// of 256 are outside a byte and refused for that already.
INSTANTIATE_TEST_SUITE_P(Calls, LocateTest,
                         testing::Values(LocateCase{.name = "lastRowBelowTheViewport",
                                                    .row = 43,
                                                    .column = 1,
                                                    .visible = omitted,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = 0},
                                         LocateCase{.name = "bottomOfTheViewport",
                                                    .row = 42,
                                                    .column = 40,
                                                    .visible = omitted,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = 0},
                                         LocateCase{.name = "columnAlone",
                                                    .row = omitted,
                                                    .column = 5,
                                                    .visible = omitted,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = 0},
                                         LocateCase{.name = "shapeAlone",
                                                    .row = omitted,
                                                    .column = omitted,
                                                    .visible = 1,
                                                    .startLine = 0,
                                                    .endLine = 31,
                                                    .error = 0},
                                         LocateCase{.name = "rowZero",
                                                    .row = 0,
                                                    .column = 1,
                                                    .visible = omitted,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = illegal},
                                         LocateCase{.name = "rowBelowTheScreen",
                                                    .row = 44,
                                                    .column = 1,
                                                    .visible = omitted,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = illegal},
                                         LocateCase{.name = "columnBeyondTheRow",
                                                    .row = 1,
                                                    .column = 41,
                                                    .visible = omitted,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = illegal},
                                         LocateCase{.name = "columnZero",
                                                    .row = 1,
                                                    .column = 0,
                                                    .visible = omitted,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = illegal},
                                         LocateCase{.name = "visibleTwo",
                                                    .row = 1,
                                                    .column = 1,
                                                    .visible = 2,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = illegal},
                                         LocateCase{.name = "startLineAbove31",
                                                    .row = 1,
                                                    .column = 1,
                                                    .visible = 0,
                                                    .startLine = 32,
                                                    .endLine = omitted,
                                                    .error = illegal},
                                         LocateCase{.name = "endLineAbove31",
                                                    .row = 1,
                                                    .column = 1,
                                                    .visible = 0,
                                                    .startLine = 0,
                                                    .endLine = 32,
                                                    .error = illegal},
                                         LocateCase{.name = "endLineWithoutStartLine",
                                                    .row = 1,
                                                    .column = 1,
                                                    .visible = 0,
                                                    .startLine = omitted,
                                                    .endLine = 7,
                                                    .error = illegal},
                                         LocateCase{.name = "negativeRow",
                                                    .row = -1,
                                                    .column = omitted,
                                                    .visible = omitted,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = illegal},
                                         LocateCase{.name = "columnAboveAByte",
                                                    .row = omitted,
                                                    .column = 256,
                                                    .visible = omitted,
                                                    .startLine = omitted,
                                                    .endLine = omitted,
                                                    .error = illegal}),
                         caseName);

TEST(TextScreenLocate, StoresVisibilityAndShapeBeforeTestingThePosition) {
  GameRig rig;
  // Row 0 is refused, yet by then the call has turned the cursor on and set its start line to 3;
  // the omitted end line becomes 3 as well. A caller that catches the error is left with these
  // changes, whereas a refused setColor leaves the attribute as it was.
  EXPECT_EQ(errorOf([&] { rig.screen.locate(0, 1, 1, 3); }), illegal);
  EXPECT_TRUE(rig.screen.cursorVisible());
  EXPECT_EQ(rig.screen.cursorStartLine(), 3);
  EXPECT_EQ(rig.screen.cursorEndLine(), 3);
}

TEST(TextScreenLocate, TheLastRowIsRefusedWhileTheKeyLineIsShown) {
  GameRig rig;
  rig.screen.toggleKeyLine();
  // Row 43 holds the labels while the key line is on, so the cursor can't go there. The same call
  // succeeds once the line is toggled off, so the limit depends on that flag and not just on the
  // screen size.
  EXPECT_EQ(errorOf([&] { rig.screen.locate(43, 1); }), illegal);
  rig.screen.toggleKeyLine();
  rig.screen.locate(43, 1);
  EXPECT_EQ(rig.screen.cursorRow(), 43);
}

TEST(TextScreenLocate, MovingAHiddenCursorShowsNothing) {
  GameRig rig;
  rig.screen.locate(10, 10);
  rig.screen.locate(11, 12, 0);
  EXPECT_EQ(rig.newShows(), 0);
}

TEST(TextScreenLocate, AShownCursorIsShownWhereItGoesAndHiddenAgain) {
  GameRig rig;
  // CursorView holds shown, row, column, start line and end line. The next call gives a row alone
  // and keeps column 12 and the shape. Appearing, moving and vanishing are three visible changes
  // and make three frames.
  rig.screen.locate(10, 12, 1, 0, 7);
  ASSERT_EQ(rig.newShows(), 1);
  EXPECT_EQ(rig.display.lastShown().cursor, (platform::CursorView{true, 10, 12, 0, 7}));
  rig.screen.locate(11);
  EXPECT_EQ(rig.display.lastShown().cursor, (platform::CursorView{true, 11, 12, 0, 7}));
  rig.screen.locate(omitted, omitted, 0);
  EXPECT_FALSE(rig.display.lastShown().cursor.shown);
  EXPECT_EQ(rig.newShows(), 3);
}

TEST(TextScreenLocate, APendingWrapIsKeptAndShownInTheLastColumn) {
  GameRig rig;
  // The x in column 40 leaves the cursor at column 41, a wrap that is carried out when the next
  // character is written. A locate with a row alone keeps this 41, so the display shows the cursor
  // in column 40 of row 7, but the y goes to (8, 1).
  put(rig.screen, 5, 40, "x");
  EXPECT_EQ(rig.screen.cursorColumn(), 41);
  rig.screen.locate(7, omitted, 1);
  EXPECT_EQ(rig.screen.cursorColumn(), 41);
  EXPECT_EQ(rig.display.lastShown().cursor.column, 40);
  rig.screen.writeCharacter('y');
  EXPECT_EQ(rig.screen.cell(0, 8, 1).character, 'y');
  EXPECT_EQ(rig.screen.cursorRow(), 8);
  EXPECT_EQ(rig.screen.cursorColumn(), 2);
}

// ---- printLine

TEST(TextScreenPrintLine, AFullRowMovesTheCursorToTheNextRowWithoutAShift) {
  GameRig rig;
  rig.screen.locate(5, 1);
  // Forty characters fill row 5 and leave a pending wrap. Ending the line uses up that wrap
  // instead of adding a second move, so the cursor lands on row 6 and not 7. A # on row 4 would
  // mean that the rows had shifted up.
  rig.screen.printLine(std::string(40, '#'));
  EXPECT_EQ(rig.screen.cell(0, 5, 40).character, '#');
  EXPECT_EQ(rig.screen.cell(0, 6, 1).character, ' ');
  EXPECT_EQ(rig.screen.cursorRow(), 6);
  EXPECT_EQ(rig.screen.cursorColumn(), 1);
  EXPECT_EQ(rig.screen.cell(0, 4, 1).character, ' ');
  EXPECT_EQ(rig.newShows(), 1);
}

TEST(TextScreenPrintLine, AFullBottomRowShiftsTheViewportUp) {
  GameRig rig;
  TextScreen& screen = rig.screen;
  put(screen, 1, 1, "top");
  put(screen, 41, 1, "above");
  put(screen, 43, 1, "last");
  screen.setColor(14, 5);
  screen.locate(42, 1);
  // The 40 characters fill row 42, the viewport's last, so ending the line shifts rows 1 to 42 up
  // by one. The word above goes from row 41 to 40, the new text ends on 41, and top is pushed out
  // at row 1. Row 43 lies outside the viewport and keeps last. Row 42 is filled up to column 40
  // with blanks in the current 0x5E, not in the old 7.
  screen.printLine("bottom" + std::string(34, '-'));
  EXPECT_EQ(screenPicture(screen, 0, {40, 43, 1, 8}, {{0x07, '.'}, {0x5E, 'Y'}}), R"(
above   |........
bottom--|YYYYYYYY
        |YYYYYYYY
last    |........
)");
  EXPECT_EQ(screenPicture(screen, 0, {1, 1, 1, 4}), "\n    |....\n");
  EXPECT_EQ(screen.cursorRow(), 42);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cell(0, 42, 40).attribute, 0x5E);
}

TEST(TextScreenPrintLine, OnTheLastRowTheNewlineShiftsTheViewport) {
  GameRig rig;
  put(rig.screen, 42, 1, "b");
  rig.screen.locate(43, 1);
  // The x is written on row 43, below the viewport, and stays there. There is no row 44 to go to,
  // so ending the line shifts the viewport, taking b from 42 to 41, and puts the cursor on the
  // emptied row 42.
  rig.screen.printLine("x");
  EXPECT_EQ(screenPicture(rig.screen, 0, {41, 43, 1, 2}), R"(
b |..
  |..
x |..
)");
  EXPECT_EQ(rig.screen.cursorRow(), 42);
}

struct PrintCase {
  const char* name;
  int row, column;
  std::string text;
  const char* rows5to7;
  int cursorRow, cursorColumn;
};

class PrintLineTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintLineTest, WritesAndEndsTheLine) {
  const PrintCase& c = GetParam();
  GameRig rig;
  rig.screen.locate(c.row, c.column);
  rig.screen.printLine(c.text);
  EXPECT_EQ(screenText(rig.screen, 0, 5, 7), c.rows5to7);
  EXPECT_EQ(rig.screen.cursorRow(), c.cursorRow);
  EXPECT_EQ(rig.screen.cursorColumn(), c.cursorColumn);
  // An empty text moves just the hidden cursor, so the display gets nothing. Any other text in the
  // table arrives in one frame, even when it takes two rows.
  EXPECT_EQ(rig.newShows(), c.text.empty() ? 0 : 1);
}

// From column 36 five characters end exactly at column 40 and stay on the row; from 38 they would
// need column 42, so the whole text starts on row 6. Fifty characters don't fit on a row and are
// split into 40 and 10. In the control case the tab brings b to column 9 and 0x1C steps over
// column 10 without writing, so c stands at 11. Its literal is cut after the 0x1C escape because c
// is a hex digit and would be read as part of it.
INSTANTIATE_TEST_SUITE_P(Texts, PrintLineTest,
                         testing::Values(PrintCase{"emptyTextOnlyEndsTheLine", 5, 3, "", R"(
                                        |
                                        |
                                        |
)",
                                                   6, 1},
                                         PrintCase{"fitsInTheRestOfTheRow", 5, 36, "abcde", R"(
                                   abcde|
                                        |
                                        |
)",
                                                   6, 1},
                                         PrintCase{"doesNotFitSoStartsOnTheNextRow", 5, 38, "abcde", R"(
                                        |
abcde                                   |
                                        |
)",
                                                   7, 1},
                                         PrintCase{"longerThanARowFromColumnOne", 5, 1,
                                                   std::string(40, 'a') + std::string(10, 'b'), R"(
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa|
bbbbbbbbbb                              |
                                        |
)",
                                                   7, 1},
                                         PrintCase{"controlCharacterActs", 5, 1,
                                                   "a\tb\x1C"
                                                   "c",
                                                   R"(
a       b c                             |
                                        |
                                        |
)",
                                                   6, 1},
                                         PrintCase{"controlCharacterWithoutActionIsAGlyph", 5, 1, "a\x01\x1B",
                                                   R"(
a☺←                                     |
                                        |
                                        |
)",
                                                   6, 1}),
                         caseName);

// ---- character output and control characters

struct ControlCase {
  const char* name;
  int row, column;
  std::uint8_t code;
  int cursorRow, cursorColumn;
  int spacesWritten;
};

class ControlCharacterTest : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlCharacterTest, MovesTheCursor) {
  const ControlCase& c = GetParam();
  GameRig rig;
  // A written space looks like the blank it replaces, so the attribute 0x5E is what marks a cell
  // as written. The loop counts such cells over the whole screen, which also catches a write in an
  // unexpected place.
  rig.screen.setColor(14, 5);
  rig.screen.setCursorPosition(c.row, c.column);
  rig.screen.writeCharacter(c.code);
  EXPECT_EQ(rig.screen.cursorRow(), c.cursorRow);
  EXPECT_EQ(rig.screen.cursorColumn(), c.cursorColumn);
  int written = 0;
  for (int row = 1; row <= 43; ++row) {
    for (int column = 1; column <= 40; ++column) written += rig.screen.cell(0, row, column).attribute == 0x5E;
  }
  EXPECT_EQ(written, c.spacesWritten);
}

// Tab stops are at columns 1, 9, 17 and so on. From 10 a tab writes 17 - 10 = 7 spaces, from the
// stop at 9 a whole 8, and from 36 the 5 up to column 40, which leaves a pending wrap at 41. Codes
// 28 to 31 move without writing. Right and left run on to the neighbouring row, from (5, 40) to
// (6, 1) and from (5, 1) to (4, 40), but stay put at the viewport's corners (42, 40) and (1, 1).
// Codes 10 and 13 both go to column 1 of the next row.
INSTANTIATE_TEST_SUITE_P(Codes, ControlCharacterTest,
                         testing::Values(ControlCase{.name = "tabToTheNextStop",
                                                     .row = 5,
                                                     .column = 10,
                                                     .code = 9,
                                                     .cursorRow = 5,
                                                     .cursorColumn = 17,
                                                     .spacesWritten = 7},
                                         ControlCase{.name = "tabOnAStopWritesAWholeStop",
                                                     .row = 5,
                                                     .column = 9,
                                                     .code = 9,
                                                     .cursorRow = 5,
                                                     .cursorColumn = 17,
                                                     .spacesWritten = 8},
                                         ControlCase{.name = "tabAtTheEndOfTheRowLeavesAPendingWrap",
                                                     .row = 5,
                                                     .column = 36,
                                                     .code = 9,
                                                     .cursorRow = 5,
                                                     .cursorColumn = 41,
                                                     .spacesWritten = 5},
                                         ControlCase{.name = "lineFeed",
                                                     .row = 5,
                                                     .column = 10,
                                                     .code = 10,
                                                     .cursorRow = 6,
                                                     .cursorColumn = 1,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "carriageReturn",
                                                     .row = 5,
                                                     .column = 10,
                                                     .code = 13,
                                                     .cursorRow = 6,
                                                     .cursorColumn = 1,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "home",
                                                     .row = 5,
                                                     .column = 10,
                                                     .code = 11,
                                                     .cursorRow = 1,
                                                     .cursorColumn = 1,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "right",
                                                     .row = 5,
                                                     .column = 10,
                                                     .code = 28,
                                                     .cursorRow = 5,
                                                     .cursorColumn = 11,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "rightFromTheLastColumnWraps",
                                                     .row = 5,
                                                     .column = 40,
                                                     .code = 28,
                                                     .cursorRow = 6,
                                                     .cursorColumn = 1,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "rightAtTheViewportBottomStays",
                                                     .row = 42,
                                                     .column = 40,
                                                     .code = 28,
                                                     .cursorRow = 42,
                                                     .cursorColumn = 40,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "left",
                                                     .row = 5,
                                                     .column = 10,
                                                     .code = 29,
                                                     .cursorRow = 5,
                                                     .cursorColumn = 9,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "leftFromColumnOneGoesUp",
                                                     .row = 5,
                                                     .column = 1,
                                                     .code = 29,
                                                     .cursorRow = 4,
                                                     .cursorColumn = 40,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "leftAtTheViewportTopStays",
                                                     .row = 1,
                                                     .column = 1,
                                                     .code = 29,
                                                     .cursorRow = 1,
                                                     .cursorColumn = 1,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "up",
                                                     .row = 5,
                                                     .column = 10,
                                                     .code = 30,
                                                     .cursorRow = 4,
                                                     .cursorColumn = 10,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "upAtTheTopStays",
                                                     .row = 1,
                                                     .column = 10,
                                                     .code = 30,
                                                     .cursorRow = 1,
                                                     .cursorColumn = 10,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "upFromTheLastRow",
                                                     .row = 43,
                                                     .column = 10,
                                                     .code = 30,
                                                     .cursorRow = 42,
                                                     .cursorColumn = 10,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "down",
                                                     .row = 5,
                                                     .column = 10,
                                                     .code = 31,
                                                     .cursorRow = 6,
                                                     .cursorColumn = 10,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "downAtTheViewportBottomStays",
                                                     .row = 42,
                                                     .column = 10,
                                                     .code = 31,
                                                     .cursorRow = 42,
                                                     .cursorColumn = 10,
                                                     .spacesWritten = 0},
                                         ControlCase{.name = "beepMovesNothing",
                                                     .row = 5,
                                                     .column = 10,
                                                     .code = 7,
                                                     .cursorRow = 5,
                                                     .cursorColumn = 10,
                                                     .spacesWritten = 0}),
                         caseName);

TEST(TextScreenCharacterOutput, FormFeedBlanksTheViewportInTheAttribute) {
  GameRig rig;
  put(rig.screen, 1, 1, "a");
  put(rig.screen, 42, 1, "b");
  put(rig.screen, 43, 1, "c");
  rig.screen.setColor(14, 5);
  rig.screen.locate(20, 20);
  // The form feed fills rows 1 to 42 with blanks in 0x5E and sends the cursor to (1, 1). Row 43
  // lies outside the viewport, so the c keeps its cell and its attribute 7.
  rig.screen.writeCharacter(12);
  EXPECT_EQ(screenPicture(rig.screen, 0, {1, 1, 1, 2}, {{0x5E, 'Y'}}), "\n  |YY\n");
  EXPECT_EQ(screenPicture(rig.screen, 0, {42, 43, 1, 2}, {{0x5E, 'Y'}, {0x07, '.'}}), "\n  |YY\nc |..\n");
  EXPECT_EQ(rig.screen.cursorRow(), 1);
  EXPECT_EQ(rig.screen.cursorColumn(), 1);
}

TEST(TextScreenCharacterOutput, BeepSoundsAndShowsNothing) {
  GameRig rig;
  rig.screen.writeCharacter(7);
  // Code 7 acts in printLine just as in writeCharacter and leaves no glyph. printLine still ends
  // its line, but a hidden cursor going to the next row isn't a visible change, so there is no
  // frame.
  rig.screen.printLine("\a");
  rig.screen.beep();
  EXPECT_EQ(rig.display.beeps(), 3);
  EXPECT_EQ(rig.screen.cell(0, 1, 1), Cell{});
  EXPECT_EQ(rig.newShows(), 0);
}

TEST(TextScreenCharacterOutput, CodesWithoutAnActionAreWrittenAsGlyphs) {
  // These are the codes below 32 without 7, 9 to 13 and 28 to 31, which act. The 22 glyphs fit on
  // one row, so glyph i is found at column i + 1 and the cursor ends at 23.
  const std::vector<std::uint8_t> glyphs = {0,  1,  2,  3,  4,  5,  6,  8,  14, 15, 16,
                                            17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
  GameRig rig;
  rig.screen.locate(3, 1);
  for (std::uint8_t code : glyphs) rig.screen.writeCharacter(code);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(rig.screen.cell(0, 3, static_cast<int>(i) + 1).character, glyphs[i]) << int(glyphs[i]);
  }
  EXPECT_EQ(rig.screen.cursorColumn(), static_cast<int>(glyphs.size()) + 1);
}

// ---- toggleKeyLine

TEST(TextScreenToggleKeyLine, DrawsAndClearsTheLabelsOnTheLastRow) {
  GameRig rig;
  TextScreen& screen = rig.screen;
  // Page 1 is active while page 0 stays visible, so the labels go to the hidden page and make no
  // frame. The colours are set after this call because changing pages would reset them.
  screen.setTextMode(0, omitted, 1, 0);
  screen.setColor(14, 1);
  screen.locate(22, 28);
  const AttributeKey key = {{0x07, '.'}, {0x1E, 'Y'}};
  // The labels start every eight columns, which makes five on 40. The row is written in the
  // current 0x1E over its whole width, and the cursor is back at (22, 28) afterwards.
  screen.toggleKeyLine();
  EXPECT_TRUE(screen.keyLineShown());
  EXPECT_EQ(screenPicture(screen, 1, {42, 43}, key), R"(
                                        |........................................
1       2       3       4       5       |YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY
)");
  EXPECT_EQ(screen.cell(0, 43, 1), Cell{});
  EXPECT_EQ(screen.cursorRow(), 22);
  EXPECT_EQ(screen.cursorColumn(), 28);
  // Clearing writes blanks in 0x1E; the attribute 7 that the row had before the labels isn't
  // brought back.
  screen.toggleKeyLine();
  EXPECT_FALSE(screen.keyLineShown());
  EXPECT_EQ(screenPicture(screen, 1, {43, 43}, key),
            "\n" + std::string(40, ' ') + "|" + std::string(40, 'Y') + "\n");
  EXPECT_EQ(screen.cursorRow(), 22);
  EXPECT_EQ(screen.cursorColumn(), 28);
  EXPECT_EQ(rig.newShows(), 0);
}

TEST(TextScreenToggleKeyLine, EightyColumnsHoldTenLabels) {
  Rig rig;
  rig.screen.toggleKeyLine();
  // Label 9 starts at column 8 * 8 + 1 = 65 and label 10 at 73, so this region holds the last two.
  EXPECT_EQ(screenPicture(rig.screen, 0, {25, 25, 65, 80}), "\n9       10      |................\n");
  EXPECT_EQ(rig.shows(), 1);
}

// ---- readCell

TEST(TextScreenReadCell, ReadsTheActivePageWhileAnotherIsShown) {
  GameRig rig;
  TextScreen& screen = rig.screen;
  screen.setTextMode(0, omitted, 1, 0);
  screen.setColor(14, 5);
  put(screen, 43, 40, "x");
  screen.locate(3, 3);
  screen.writeGlyph(0);
  screen.locate(10, 10);
  // The third argument picks the result: 0 gives the character, while 1, 2 and -1 give the
  // attribute. The glyph 0 at (3, 3) reads back as 32, so a caller can't tell it from a blank.
  // Reading reaches row 43 too and leaves the cursor and the display alone.
  EXPECT_EQ(screen.readCell(43, 40, 0), 'x');
  EXPECT_EQ(screen.readCell(43, 40, 1), 0x5E);
  EXPECT_EQ(screen.readCell(43, 40, -1), 0x5E);
  EXPECT_EQ(screen.readCell(3, 3, 0), 32);
  EXPECT_EQ(screen.readCell(1, 1, 0), 32);
  EXPECT_EQ(screen.readCell(1, 1, 2), 7);
  EXPECT_EQ(screen.cursorRow(), 10);
  EXPECT_EQ(screen.cursorColumn(), 10);
  EXPECT_EQ(rig.newShows(), 0);
}

TEST(TextScreenReadCell, OutsideTheScreenFails) {
  GameRig rig;
  // 44 and 41 lie just past the last row and column, and 0 just before the first; -1 and 300 are
  // outside a byte as well.
  for (auto [row, column] :
       {std::pair<std::int16_t, std::int16_t>{44, 1}, {1, 41}, {0, 1}, {1, 0}, {-1, 1}, {300, 1}}) {
    EXPECT_EQ(errorOf([&] { rig.screen.readCell(row, column, 0); }), illegal) << row << ", " << column;
  }
}

// ---- copyPage

TEST(TextScreenCopyPage, CopyingOntoTheShownPageShowsTheCopy) {
  GameRig rig;
  TextScreen& screen = rig.screen;
  screen.setTextMode(0, omitted, 1, 0);
  screen.setColor(14, 5);
  put(screen, 2, 1, "ab");
  screen.locate(9, 9);
  const int showsBefore = rig.shows();
  // The ab was written to page 1 while page 0 was visible, so the display first gets it through
  // this copy. Characters and attributes are both taken, in one frame, and the source page, the
  // choice of pages and the cursor stay as they were.
  screen.copyPage(1, 0);
  ASSERT_EQ(rig.shows(), showsBefore + 1);
  const AttributeKey key = {{0x07, '.'}, {0x5E, 'Y'}};
  EXPECT_EQ(screenPicture(rig.display.lastShown(), {1, 2, 1, 3}, key), "\n   |...\nab |YY.\n");
  EXPECT_EQ(screenPicture(screen, 1, {1, 2, 1, 3}, key), "\n   |...\nab |YY.\n");
  EXPECT_EQ(screen.activePage(), 1);
  EXPECT_EQ(screen.visiblePage(), 0);
  EXPECT_EQ(screen.cursorRow(), 9);
}

TEST(TextScreenCopyPage, CopyingOntoAHiddenPageShowsNothing) {
  GameRig rig;
  put(rig.screen, 2, 1, "ab");
  const int showsBefore = rig.shows();
  // Page 3 is hidden, so its new cells make no frame, and copying the visible page onto itself
  // changes no cell. The b found on page 3 shows that the first copy did take place.
  rig.screen.copyPage(0, 3);
  rig.screen.copyPage(0, 0);
  EXPECT_EQ(rig.shows(), showsBefore);
  EXPECT_EQ(rig.screen.cell(3, 2, 2).character, 'b');
}

TEST(TextScreenCopyPage, PagesOutsideTheCountFail) {
  GameRig rig;
  // With pages 0 to 7, page 8 is refused both as source and as destination. -1 doesn't stand for
  // the current page here; it is refused as 256 is.
  for (auto [source, destination] :
       {std::pair<std::int16_t, std::int16_t>{8, 0}, {0, 8}, {-1, 0}, {0, 256}}) {
    EXPECT_EQ(errorOf([&] { rig.screen.copyPage(source, destination); }), illegal)
        << source << ", " << destination;
  }
}

// ---- restoreStartScreen

TEST(TextScreenRestoreStartScreen, DoesNothingWhenNoOperationRan) {
  Rig rig(DisplayClass::vga, text(80, 25, 0, 25, 3));
  // No operation ran since construction, so there is nothing to undo, and neither a frame nor a
  // visible cursor may result. The cursor row is 24, not 25, because the constructor had already
  // moved it up.
  rig.screen.restoreStartScreen();
  EXPECT_EQ(rig.shows(), 0);
  EXPECT_EQ(rig.screen.cursorRow(), 24);
  EXPECT_FALSE(rig.screen.cursorVisible());
}

TEST(TextScreenRestoreStartScreen, SetsTheStartModeBackAndShowsItsCursor) {
  Rig rig(DisplayClass::vga, text(80, 25, 2, 10, 5));
  TextScreen& screen = rig.screen;
  screen.setSize(40, 43);
  screen.setTextMode(0, omitted, 1, 1);
  screen.printLine("flight");
  screen.toggleKeyLine();
  screen.restoreStartScreen();
  EXPECT_EQ(screen.columns(), 80);
  EXPECT_EQ(screen.rows(), 25);
  EXPECT_EQ(screen.pageCount(), 8);
  EXPECT_EQ(screen.activePage(), 2);
  EXPECT_EQ(screen.visiblePage(), 2);
  EXPECT_EQ(screen.viewBottom(), 24);
  EXPECT_FALSE(screen.keyLineShown());
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  const auto& shown = rig.display.lastShown();
  EXPECT_EQ(shown.columns, 80);
  EXPECT_EQ(shown.cells, std::vector<Cell>(80 * 25));
  EXPECT_EQ(shown.cursor, (platform::CursorView{true, 1, 1, 6, 7}));
}

TEST(TextScreenRestoreStartScreen, TheSameModeKeepsTheCellsAndReturnsToTheStartPage) {
  Rig rig(DisplayClass::vga, text(80, 25, 2, 10, 5));
  TextScreen& screen = rig.screen;
  // Written on page 2 from (10, 5), which leaves that page's cursor at (11, 1), the position
  // expected after the restore.
  screen.printLine("kept");
  screen.setTextMode(0, omitted, 1, 1);
  screen.locate(20, 20);
  // The size is still the start's, so the cells stay. The screen goes back to page 2 and to that
  // page's own cursor, not to the (20, 20) of page 1.
  screen.restoreStartScreen();
  EXPECT_EQ(screen.activePage(), 2);
  EXPECT_EQ(screen.cursorRow(), 11);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cell(2, 10, 5).character, 'k');
  // Cells are stored row by row from index 0, so row 10, column 5 is 9 * 80 + 4 = 724.
  EXPECT_EQ(rig.display.lastShown().cells[9 * 80 + 4].character, 'k');
}

// ---- what the line editor uses

TEST(TextScreenLineEditorSupport, GlyphsAndMovingBack) {
  GameRig rig;
  TextScreen& screen = rig.screen;
  screen.locate(5, 1);
  // writeGlyph draws codes that writeCharacter would act on: 13 and 7 become glyphs side by side,
  // with no line ended and no beep.
  screen.writeGlyph(13);
  screen.writeGlyph(7);
  EXPECT_EQ(screenPicture(screen, 0, {5, 5, 1, 3}), "\n♪• |...\n");
  EXPECT_EQ(rig.display.beeps(), 0);
  screen.moveCursorBack();
  screen.moveCursorBack();
  EXPECT_EQ(screen.cursorColumn(), 1);
  // From column 1 a step back goes to the end of the row above, (4, 40), which lets the editor
  // return over a row's end.
  screen.moveCursorBack();
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 40);
  // A pending wrap on the last row, below the viewport: newline goes to the viewport's bottom row,
  // 42, since there is no row 44.
  screen.setCursorPosition(43, 41);
  screen.newline();
  EXPECT_EQ(screen.cursorRow(), 42);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(TextScreenLineEditorSupport, TheWaitingCursorIsShownWhateverCursorVisibleSays) {
  GameRig rig;
  TextScreen& screen = rig.screen;
  screen.locate(22, 28);
  // cursorVisible is off, yet the waiting cursor is shown with the lines given here. It follows
  // the glyph to column 29 and stays on until applyCursorVisibility hides it. The stored start
  // line is still 7 afterwards, so the 4 belongs to the wait alone.
  screen.showWaitingCursor(4, 7);
  ASSERT_EQ(rig.newShows(), 1);
  EXPECT_EQ(rig.display.lastShown().cursor, (platform::CursorView{true, 22, 28, 4, 7}));
  screen.writeGlyph('a');
  EXPECT_EQ(rig.display.lastShown().cursor, (platform::CursorView{true, 22, 29, 4, 7}));
  screen.applyCursorVisibility();
  EXPECT_FALSE(rig.display.lastShown().cursor.shown);
  EXPECT_EQ(screen.cursorStartLine(), 7);
  // A control character, too, shows the cursor as cursorVisible says.
  screen.showWaitingCursor(7, 7);
  screen.writeCharacter(28);
  EXPECT_FALSE(rig.display.lastShown().cursor.shown);
  // The five frames are the two waiting cursors, the glyph, applyCursorVisibility and the control
  // character.
  EXPECT_EQ(rig.newShows(), 5);
}

// ---- what is shown and the error's place
TEST(TextScreenShow, HeldUpdatesReachTheDisplayOnceWhenTheOutermostHoldEnds) {
  GameRig rig;
  {
    // The inner hold ends at its closing brace and must not let a frame out while outer still
    // lives. When outer ends, one frame carries both the printed text and the cursor that was set
    // after it.
    TextScreen::UpdateHold outer(rig.screen);
    {
      TextScreen::UpdateHold inner(rig.screen);
      rig.screen.printLine("ab");
    }
    rig.screen.locate(5, 5, 1);
    EXPECT_EQ(rig.newShows(), 0);
  }
  ASSERT_EQ(rig.newShows(), 1);
  EXPECT_EQ(screenPicture(rig.display.lastShown(), {1, 1, 1, 3}), "\nab |...\n");
  EXPECT_EQ(rig.display.lastShown().cursor, (platform::CursorView{true, 5, 5, 7, 7}));
}

TEST(TextScreenShow, AnOperationShowsAtMostOnceAndOnlyTheVisiblePage) {
  GameRig rig;
  TextScreen& screen = rig.screen;
  screen.locate(1, 1);
  // The hundred characters take rows 1 to 3 as 40 + 40 + 20, yet make a single frame. cells[99] is
  // the last z, at (3, 20).
  screen.printLine(std::string(100, 'z'));
  EXPECT_EQ(rig.newShows(), 1);
  const auto& shown = rig.display.lastShown();
  EXPECT_EQ(shown.columns, 40);
  EXPECT_EQ(shown.rows, 43);
  EXPECT_TRUE(shown.colourEnabled);
  EXPECT_EQ(shown.cells[99].character, 'z');
  EXPECT_FALSE(shown.cursor.shown);
  // From here page 1 is active and page 0 stays visible, so printing and a new colour leave the
  // count at 1.
  screen.setTextMode(0, omitted, 1, 0);
  screen.printLine("hidden page");
  screen.setColor(3);
  EXPECT_EQ(rig.newShows(), 1);
}

TEST(TextScreenErrors, NameTheCallersPlace) {
  GameRig rig;
  // The setColor call has to stay three source lines below this one: the test expects the error's
  // offset to be that of here plus 3, so a line added or removed between them, even a comment,
  // would break it. The lambda catches ProgramEnd to get at the address it carries, and returns an
  // empty address if nothing is thrown.
  const auto here = std::source_location::current();
  const auto code = [&]() -> CodeAddress {
    try {
      rig.screen.setColor(32);
    } catch (const ProgramEnd& end) {
      return end.address;
    }
    return {};
  }();
  EXPECT_EQ(code.segment, codeAddressOf(here).segment);
  EXPECT_EQ(code.offset, codeAddressOf(here).offset + 3);
}

}  // namespace
}  // namespace cavedart
