/*
 * Keeps the text pages in one cell array and sends the visible page to the display as whole
 * frames. An operation typically checks its arguments, calls beginOperation to do the work put off
 * since construction, changes cells or cursor, and ends in present, which sends a frame only when
 * it finds a change to show. Printed text reaches the cells through writeBlock or put, while
 * advanceLine and shiftLines scroll the rows from viewTop_ to viewBottom_, leaving the bottom
 * screen row out. The cursor column may rest one past the last column, so a wrap waits for the
 * next character.
 */
#include "console/text_screen.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "runtime/program_end.hpp"

namespace cavedart {

namespace {

using platform::DisplayClass;

// A geometry's page count on each display class; 0 means the class refuses it.
struct PageCounts {
  // The geometry table fills these fields by position, so their order must match the order of the
  // numbers there.
  int monochrome;
  int cga;
  int ega64k;
  int ega;
  int egaOn200LineColour;
  int mcga;
  int vga;

  int on(DisplayClass displayClass) const {
    switch (displayClass) {
      case DisplayClass::monochrome:
        return monochrome;
      case DisplayClass::cga:
        return cga;
      case DisplayClass::ega64k:
        return ega64k;
      case DisplayClass::ega:
        return ega;
      case DisplayClass::egaOn200LineColour:
        return egaOn200LineColour;
      case DisplayClass::mcga:
        return mcga;
      case DisplayClass::vga:
        return vga;
    }
    return 0;
  }
};

struct Geometry {
  int columns;
  int rows;
  PageCounts pages;
};

// A size is accepted only if its exact pair of columns and rows stands here with a nonzero count:
// 80 by 43 gives 4 pages on vga but 0 on cga.
constexpr std::array<Geometry, 6> geometries = {{
    // columns, rows, and the pages on: monochrome, cga, ega64k, ega, egaOn200LineColour, mcga, vga
    {40, 25, {0, 8, 8, 8, 8, 8, 8}},
    {80, 25, {1, 4, 4, 8, 8, 8, 8}},
    {40, 43, {0, 0, 4, 8, 0, 0, 8}},
    {80, 43, {0, 0, 2, 4, 0, 0, 4}},
    {40, 50, {0, 0, 0, 0, 0, 0, 4}},
    {80, 50, {0, 0, 0, 0, 0, 0, 4}},
}};

// The page count of a geometry on a display class; 0 when the class does not accept it.
int pageCountOf(DisplayClass displayClass, int columns, int rows) {
  for (const Geometry& geometry : geometries) {
    if (geometry.columns == columns && geometry.rows == rows) return geometry.pages.on(displayClass);
  }
  return 0;
}

bool isColourDisplay(DisplayClass displayClass) {
  return displayClass != DisplayClass::monochrome;
}

bool hasBorder(DisplayClass displayClass) {
  return displayClass == DisplayClass::cga || displayClass == DisplayClass::egaOn200LineColour;
}

// A 25-row monochrome display has a 14-line character cell, the others an 8-line one.
int defaultCursorLine(DisplayClass displayClass, int rows) {
  return displayClass == DisplayClass::monochrome && rows == 25 ? 12 : 7;
}

// Bytes below 32 that are not listed here, such as 0, 8 and 27, are drawn as glyphs by output.
bool actsAsControl(std::uint8_t c) {
  return c == 7 || (c >= 9 && c <= 13) || (c >= 28 && c <= 31);
}

// The bytes of `text` as glyphs in the cells from `first` on, all in one attribute.
void layText(std::string_view text, std::uint8_t attribute, Cell* first) {
  std::transform(text.begin(), text.end(), first, [attribute](char c) {
    return Cell{static_cast<std::uint8_t>(c), attribute};
  });
}

}  // namespace

// Takes over the display's mode, page and cursor if the geometry table can express them, and
// otherwise picks the nearest accepted size. Nothing is sent to the display here; the pending
// flags leave that to the first operation.
TextScreen::TextScreen(platform::Display& display)
    : display_(display), displayClass_(display.displayClass()) {
  const platform::DisplayStartState start = display.startState();
  const int startPages = pageCountOf(displayClass_, start.columns, start.rows);
  const bool representable = start.textMode && startPages > 0 && start.page >= 0 && start.page < startPages;
  int startColumns = start.columns;
  int startRows = start.rows;
  if (!representable) {
    // 40 columns survive only where 40 by 25 is accepted, so a monochrome display falls back to
    // 80. The row count is kept if it is accepted with the chosen width, and becomes 25 otherwise.
    startColumns = start.columns == 40 && pageCountOf(displayClass_, 40, 25) > 0 ? 40 : 80;
    if (pageCountOf(displayClass_, startColumns, start.rows) == 0) startRows = 25;
    startModePending_ = true;
  }
  // The display's content is out of reach: the pages start blank.
  setDisplayMode(isColourDisplay(displayClass_) && start.colourText, startColumns, startRows);
  // Must follow setDisplayMode, since the viewport is derived from the new row count.
  resetViewport();
  shownChanged_ = false;
  if (representable) {
    activePage_ = visiblePage_ = start.page;
    cursorRow_ = std::clamp(start.cursorRow, 1, rows_);
    cursorColumn_ = std::clamp(start.cursorColumn, 1, columns_);
    // The bottom row is outside the viewport, so a cursor starting on row 25 of 25 moves to row
    // 24. The matching scroll waits for beginOperation.
    if (cursorRow_ == rows_) {
      --cursorRow_;
      startShiftPending_ = true;
    }
  }
  // Saved after the fallback and clamping, so restoreStartScreen can apply these values without
  // checking them again.
  start_ = StartMode{colorEnabled_,
                     columns_,
                     rows_,
                     activePage_,
                     {std::clamp(start.cursorStartLine, 0, 31), std::clamp(start.cursorEndLine, 0, 31)}};
}

// Callers carry on as if the check had passed, so this must not return; readCell, for one, would
// otherwise index outside the page.
void TextScreen::fail(const Where& where) {
  raiseError(error::illegalFunctionCall, where);
}

// Omitted arguments pass. Callers run this before beginOperation, so a value outside 0 to 255 is
// refused while the start-up work is still pending.
void TextScreen::requireBytes(std::initializer_list<Argument> arguments, const Where& where) {
  for (const Argument& argument : arguments) {
    if (argument && (*argument < 0 || *argument > 255)) fail(where);
  }
}

// Has to run before an operation touches cells or cursor, because the pending scroll must apply to
// the page as it was at start. Each flag is cleared first, so its work happens once.
void TextScreen::beginOperation() {
  operationRan_ = true;
  if (startModePending_) {
    startModePending_ = false;
    shownChanged_ = true;
  }
  if (startShiftPending_) {
    startShiftPending_ = false;
    shiftLines();
  }
}

// A waiting shape wins over both visibility flags, so it shows even when locate has turned the
// cursor off. A column of 81 on an 80-column screen is reported as 80.
platform::CursorView TextScreen::cursorView() const {
  const Shape shape = waitingShape_.value_or(Shape{cursorStartLine_, cursorEndLine_});
  const bool shown = waitingShape_.has_value() || (cursorVisible_ && !cursorHidden_);
  return platform::CursorView{shown, cursorRow_, std::min(cursorColumn_, columns_), shape.startLine,
                              shape.endLine};
}

void TextScreen::present() {
  // While updates are held the change flag stays set, so a later present sends everything in one
  // frame.
  if (updateHolds_ > 0) return;
  const platform::CursorView cursor = cursorView();
  // Where a hidden cursor stands is not shown.
  const bool cursorChanged = cursor.shown != shownCursor_.shown || (cursor.shown && cursor != shownCursor_);
  if (!shownChanged_ && !cursorChanged) return;
  const auto pageSize = static_cast<std::size_t>(columns_ * rows_);
  display_.show(platform::DisplayFrame{{pageCells(visiblePage_), pageSize},
                                       columns_,
                                       rows_,
                                       colorEnabled_,
                                       cursor,
                                       shownBorder().value_or(0)});
  shownChanged_ = false;
  shownCursor_ = cursor;
}

// Pages lie one after another: at 80 by 25, page 2 starts at cell 4000. setDisplayMode reassigns
// the array, so pointers from here must not be kept across it.
Cell* TextScreen::pageCells(int page) {
  return cells_.data() + static_cast<std::size_t>(page) * static_cast<std::size_t>(columns_ * rows_);
}

const Cell* TextScreen::pageCells(int page) const {
  return cells_.data() + static_cast<std::size_t>(page) * static_cast<std::size_t>(columns_ * rows_);
}

// Rows count from 1. One row past a range is also asked for, as the end pointer of a copy or fill.
Cell* TextScreen::rowCells(int page, int row) {
  return pageCells(page) + static_cast<std::size_t>((row - 1) * columns_);
}

// Row and column both count from 1: at 80 columns, row 2 column 3 is index 82. Nothing is checked
// here, so callers must validate first.
const Cell& TextScreen::cell(int page, int row, int column) const {
  return pageCells(page)[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

// Writing to a page that is not visible needs no new frame; switchPages sets the flag itself when
// that page comes into view.
void TextScreen::touch(int page) {
  if (page == visiblePage_) shownChanged_ = true;
}

// Backgrounds of 8 and up add 16: border 4 with background 9 gives 20.
std::optional<int> TextScreen::shownBorder() const {
  if (!hasBorder(displayClass_)) return std::nullopt;
  return border_ + (background_ >= 8 ? 16 : 0);
}

// Discards the text and remembered cursor of every page and returns to page 0. The size must
// already be accepted, as a page count of 0 would leave no cells. The viewport is left alone, so a
// caller that changes the row count must call resetViewport afterwards.
void TextScreen::setDisplayMode(bool colorEnabled, int columns, int rows) {
  colorEnabled_ = colorEnabled;
  columns_ = columns;
  rows_ = rows;
  pageCount_ = pageCountOf(displayClass_, columns, rows);
  cells_.assign(static_cast<std::size_t>(pageCount_ * rows * columns), Cell{});
  remembered_.assign(static_cast<std::size_t>(pageCount_), Position{});
  activePage_ = visiblePage_ = 0;
  cursorRow_ = cursorColumn_ = 1;
  cursorStartLine_ = cursorEndLine_ = defaultCursorLine(displayClass_, rows);
  shownChanged_ = true;
}

void TextScreen::resetViewport() {
  viewTop_ = 1;
  viewBottom_ = rows_ - 1;
}

// The old page's cursor is stored before the new one's is loaded, so switching to the page already
// active keeps the position. Both page numbers must be below pageCount_.
void TextScreen::switchPages(int active, int visible) {
  remembered_[static_cast<std::size_t>(activePage_)] = {cursorRow_, cursorColumn_};
  if (visible != visiblePage_) shownChanged_ = true;
  activePage_ = active;
  visiblePage_ = visible;
  const Position position = remembered_[static_cast<std::size_t>(active)];
  cursorRow_ = position.row;
  cursorColumn_ = position.column;
}

void TextScreen::setTextMode(Argument mode, Argument colorSwitch, Argument activePage, Argument visiblePage,
                             const Where& where) {
  requireBytes({mode, colorSwitch, activePage, visiblePage}, where);
  beginOperation();
  if (!mode && !colorSwitch && !activePage && !visiblePage) fail(where);

  const int requestedMode = mode.value_or(mode_);
  // Giving a mode without a colour switch turns colour on; with neither given, the current setting
  // stays.
  const bool requestedColour = colorSwitch ? *colorSwitch != 0 : (mode ? true : colorEnabled_);
  int requestedActive = activePage_;
  int requestedVisible = visiblePage_;
  // An active page given alone becomes visible too, while a visible page given alone leaves the
  // active one as it is. With neither, a change of mode or colour goes back to page 0.
  if (activePage) {
    requestedActive = *activePage;
    requestedVisible = visiblePage.value_or(*activePage);
  } else if (visiblePage) {
    requestedVisible = *visiblePage;
  } else if (requestedMode != mode_ || requestedColour != colorEnabled_) {
    requestedActive = requestedVisible = 0;
  }
  // A request that changes nothing leaves early, so it resets neither colours nor viewport and
  // clears no text.
  if (requestedMode == mode_ && requestedColour == colorEnabled_ && requestedActive == activePage_ &&
      requestedVisible == visiblePage_) {
    present();
    return;
  }

  if (requestedMode != 0) fail(where);
  const bool colourChanged = requestedColour != colorEnabled_;
  mode_ = 0;
  colorEnabled_ = requestedColour;
  foreground_ = 7;
  background_ = 0;
  border_ = 0;
  attribute_ = 7;
  pageCount_ = pageCountOf(displayClass_, columns_, rows_);
  // This check follows the resets above, so a refused page number still leaves the default colours
  // and the new colour switch in force.
  if (requestedActive >= pageCount_ || requestedVisible >= pageCount_) fail(where);
  resetViewport();
  // On a colour display a changed switch blanks all pages; on monochrome the text stays. Page
  // switching comes afterwards because setDisplayMode goes back to page 0.
  if (colourChanged) {
    shownChanged_ = true;
    // Only the mode or the colour switch can change the colour switch, so one of them was given.
    if (isColourDisplay(displayClass_)) setDisplayMode(colorEnabled_, columns_, rows_);
  }
  switchPages(requestedActive, requestedVisible);
  present();
}

// Passing -1 keeps that dimension, so -1 and 43 change only the rows. Asking for the current size
// keeps the text, and a refused size is caught before anything is cleared.
void TextScreen::setSize(std::int16_t columns, std::int16_t rows, const Where& where) {
  const auto requested = [&](std::int16_t given, int current) {
    if (given == -1) return current;
    if (given < 0 || given > 255) fail(where);
    return static_cast<int>(given);
  };
  const int newColumns = requested(columns, columns_);
  const int newRows = requested(rows, rows_);
  beginOperation();
  if (newColumns != columns_ || newRows != rows_) {
    if (pageCountOf(displayClass_, newColumns, newRows) == 0) fail(where);
    setDisplayMode(colorEnabled_, newColumns, newRows);
    resetViewport();
  }
  present();
}

void TextScreen::setColor(Argument foreground, Argument background, Argument border, const Where& where) {
  requireBytes({foreground, background, border}, where);
  beginOperation();
  if (!foreground && !background && !border) fail(where);
  // All limits are checked before the first assignment, so a refused call changes no colour.
  if ((foreground && *foreground > 31) || (background && *background > 15) || (border && *border > 15)) {
    fail(where);
  }
  foreground_ = foreground.value_or(foreground_);
  background_ = background.value_or(background_);
  border_ = border.value_or(border_);
  // Foregrounds from 16 up set the top bit, and the background keeps only its low three bits:
  // foreground 31 on background 9 gives 128 + 16 + 15 = 159.
  attribute_ =
      static_cast<std::uint8_t>((foreground_ >= 16 ? 128 : 0) + 16 * (background_ % 8) + foreground_ % 16);
  present();
}

void TextScreen::locate(Argument row, Argument column, Argument cursorVisible, Argument startLine,
                        Argument endLine, const Where& where) {
  requireBytes({row, column, cursorVisible, startLine, endLine}, where);
  beginOperation();
  // Visibility and cursor shape are stored before row and column are checked, so they hold even if
  // the position is then refused.
  if (cursorVisible) {
    if (*cursorVisible > 1) fail(where);
    cursorVisible_ = *cursorVisible == 1;
  }
  if ((startLine && *startLine > 31) || (endLine && *endLine > 31) || (endLine && !startLine)) fail(where);
  if (startLine) {
    cursorStartLine_ = *startLine;
    cursorEndLine_ = endLine.value_or(*startLine);
  }
  // The bottom row is open to the cursor only while the key line is hidden.
  if (row && !(*row >= 1 && (inViewport(*row) || (*row == rows_ && !keyLineShown_)))) fail(where);
  if (column && (*column < 1 || *column > columns_)) fail(where);
  if (row) cursorRow_ = *row;
  if (column) cursorColumn_ = *column;
  endCursorOverride();
  present();
}

void TextScreen::printLine(std::string_view text) {
  beginOperation();
  const auto room = [&] { return static_cast<std::size_t>(columns_ - (cursorColumn_ - 1)); };
  // Text that does not fit moves to a fresh line first, unless it already starts at column 1. At
  // column 71 of 80 there is room for 10 characters, so 11 of them start on the next line. room()
  // is evaluated again below because the column may have changed.
  if (cursorColumn_ > 1 && text.size() > room()) advanceLine();
  const bool plain =
      std::none_of(text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) < 32; });
  if (plain && text.size() <= room()) {
    writeBlock(text);
  } else {
    for (char c : text) output(static_cast<std::uint8_t>(c));
  }
  advanceLine();
  present();
}

// Does not wrap or interpret control bytes; the caller must have made sure the text fits in the
// rest of the row.
void TextScreen::writeBlock(std::string_view text) {
  if (text.empty()) return;
  layText(text, attribute_, rowCells(activePage_, cursorRow_) + (cursorColumn_ - 1));
  cursorColumn_ += static_cast<int>(text.size());
  touch(activePage_);
}

void TextScreen::put(std::uint8_t c) {
  // The wrap happens here, before the write, so filling the last column does not scroll the screen
  // by itself.
  if (cursorColumn_ == columns_ + 1) advanceLine();
  rowCells(activePage_, cursorRow_)[cursorColumn_ - 1] = Cell{c, attribute_};
  ++cursorColumn_;
  touch(activePage_);
}

void TextScreen::output(std::uint8_t c) {
  if (c >= 32 || !actsAsControl(c)) {
    put(c);
    return;
  }
  switch (c) {
    case 7:
      display_.beep();
      break;
    case 9:
      // Writes at least one space: column 1 goes to 9, and column 9 goes on to 17.
      do {
        put(' ');
      } while ((cursorColumn_ - 1) % 8 != 0);
      break;
    case 10:
    case 13:
      advanceLine();
      break;
    case 11:
      cursorRow_ = viewTop_;
      cursorColumn_ = 1;
      break;
    case 12:
      // Only the viewport is cleared, so a key line on the bottom row survives.
      fillRows(viewTop_, viewBottom_);
      cursorRow_ = viewTop_;
      cursorColumn_ = 1;
      break;
    case 28:
      // Moving right off the row's end goes to the next row, but at the viewport's last row the
      // cursor stays put; code 29 mirrors this at the top.
      if (cursorColumn_ < columns_) {
        ++cursorColumn_;
      } else if (inViewport(cursorRow_ + 1)) {
        ++cursorRow_;
        cursorColumn_ = 1;
      }
      break;
    case 29:
      if (cursorColumn_ > 1) {
        --cursorColumn_;
      } else if (inViewport(cursorRow_ - 1)) {
        --cursorRow_;
        cursorColumn_ = columns_;
      }
      break;
    case 30:
      if (cursorRow_ > viewTop_) --cursorRow_;
      break;
    case 31:
      if (cursorRow_ < viewBottom_) ++cursorRow_;
      break;
  }
  // Reached by control codes only, since glyphs return earlier and leave the cursor override in
  // place.
  endCursorOverride();
}

void TextScreen::advanceLine() {
  cursorColumn_ = 1;
  // From the bottom screen row the cursor joins the viewport's last row, which then scrolls: on 25
  // rows, row 25 leads to a blank row 24.
  if (cursorRow_ == rows_) cursorRow_ = viewBottom_;
  if (cursorRow_ == viewBottom_) {
    shiftLines();
  } else {
    ++cursorRow_;
  }
}

void TextScreen::shiftLines() {
  // The copy runs forwards to a lower address, so the overlapping rows are safe to move. A
  // viewport of one row has nothing to move and is just blanked.
  if (viewBottom_ > viewTop_) {
    std::copy(rowCells(activePage_, viewTop_ + 1), rowCells(activePage_, viewBottom_ + 1),
              rowCells(activePage_, viewTop_));
  }
  fillRows(viewBottom_, viewBottom_);
}

void TextScreen::fillRows(int first, int last) {
  // Blanks take the current attribute, so newly exposed rows show the colours now in force.
  std::fill(rowCells(activePage_, first), rowCells(activePage_, last + 1), Cell{32, attribute_});
  touch(activePage_);
}

std::int16_t TextScreen::readCell(std::int16_t row, std::int16_t column, std::int16_t which,
                                  const Where& where) {
  beginOperation();
  if (row < 1 || row > rows_ || column < 1 || column > columns_) fail(where);
  const Cell& read = cell(activePage_, row, column);
  present();
  if (which != 0) return read.attribute;
  // A zero character is reported as a space, though the cell itself keeps 0.
  return read.character == 0 ? 32 : read.character;
}

void TextScreen::copyPage(std::int16_t source, std::int16_t destination, const Where& where) {
  beginOperation();
  if (source < 0 || source >= pageCount_ || destination < 0 || destination >= pageCount_) fail(where);
  if (source != destination) {
    std::copy_n(pageCells(source), static_cast<std::size_t>(columns_ * rows_), pageCells(destination));
    touch(destination);
  }
  present();
}

void TextScreen::toggleKeyLine() {
  beginOperation();
  keyLineShown_ = !keyLineShown_;
  std::string line(static_cast<std::size_t>(columns_), ' ');
  if (keyLineShown_) {
    // One label fits in every 8 columns, giving keys 1 to 10 at 80 columns and 1 to 5 at 40.
    for (int key = 1; key * 8 <= columns_; ++key) {
      const std::string label = std::to_string(key);
      line.replace(static_cast<std::size_t>((key - 1) * 8), label.size(), label);
    }
  }
  // Drawn in place: the cursor is where it was before and after.
  layText(line, attribute_, rowCells(activePage_, rows_));
  touch(activePage_);
  present();
}

void TextScreen::restoreStartScreen() {
  // If no operation ran, the display was never altered and is left as it is.
  if (!operationRan_) return;
  // Text is cleared only if the mode differs from the one at start; this comes first because
  // setDisplayMode also resets page and cursor shape.
  if (start_.colorEnabled != colorEnabled_ || start_.columns != columns_ || start_.rows != rows_) {
    setDisplayMode(start_.colorEnabled, start_.columns, start_.rows);
  }
  resetViewport();
  switchPages(start_.page, start_.page);
  keyLineShown_ = false;
  cursorStartLine_ = start_.cursorShape.startLine;
  cursorEndLine_ = start_.cursorShape.endLine;
  // The cursor the display showed before the program is shown again.
  cursorVisible_ = true;
  endCursorOverride();
  present();
}

void TextScreen::writeCharacter(std::uint8_t c) {
  beginOperation();
  output(c);
  present();
}

// Bypasses output, so codes such as 7 or 13 are drawn rather than acted on.
void TextScreen::writeGlyph(std::uint8_t c) {
  beginOperation();
  put(c);
  present();
}

void TextScreen::newline() {
  beginOperation();
  advanceLine();
  present();
}

void TextScreen::beep() {
  beginOperation();
  display_.beep();
  present();
}

// Unlike code 29, this ignores the viewport and stops only at the top left corner of the screen. A
// cursor waiting past the last column steps back onto it.
void TextScreen::moveCursorBack() {
  beginOperation();
  if (cursorColumn_ > 1) {
    --cursorColumn_;
  } else if (cursorRow_ > 1) {
    --cursorRow_;
    cursorColumn_ = columns_;
  }
  present();
}

void TextScreen::setCursorPosition(int row, int column) {
  beginOperation();
  // Kept on the screen so that no later write can land outside the page.
  cursorRow_ = std::clamp(row, 1, rows_);
  // One past the last column is allowed, as it is the normal state after a full row; put wraps
  // before writing there.
  cursorColumn_ = std::clamp(column, 1, columns_ + 1);
  present();
}

// The override replaces the shape without touching the values set by locate, which apply again
// once endCursorOverride runs.
void TextScreen::showWaitingCursor(int startLine, int endLine) {
  beginOperation();
  waitingShape_ = Shape{startLine, endLine};
  cursorHidden_ = false;
  present();
}

// Hides the cursor whatever locate chose, but leaves cursorVisible_ intact so that
// applyCursorVisibility can bring that choice back.
void TextScreen::hideCursor() {
  beginOperation();
  waitingShape_.reset();
  cursorHidden_ = true;
  present();
}

void TextScreen::applyCursorVisibility() {
  beginOperation();
  endCursorOverride();
  present();
}

void TextScreen::endCursorOverride() {
  waitingShape_.reset();
  cursorHidden_ = false;
}

}  // namespace cavedart
