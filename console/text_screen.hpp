#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <source_location>
#include <string_view>
#include <vector>

#include "console/optional_argument.hpp"
#include "platform/display.hpp"

namespace cavedart {

using platform::Cell;

// The colour text display: pages of cells, the active page that drawing acts on, the visible page that
// is shown, the cursor, the colours and the text viewport. Every failing operation raises error 5.
class TextScreen {
 public:
  using Where = std::source_location;

  explicit TextScreen(platform::Display& display);

  void setTextMode(Argument mode = omitted, Argument colorSwitch = omitted, Argument activePage = omitted,
                   Argument visiblePage = omitted, const Where& where = Where::current());
  // -1 keeps the current value.
  void setSize(std::int16_t columns, std::int16_t rows, const Where& where = Where::current());
  void setColor(Argument foreground = omitted, Argument background = omitted, Argument border = omitted,
                const Where& where = Where::current());
  void locate(Argument row = omitted, Argument column = omitted, Argument cursorVisible = omitted,
              Argument startLine = omitted, Argument endLine = omitted,
              const Where& where = Where::current());
  void printLine(std::string_view text);
  std::int16_t readCell(std::int16_t row, std::int16_t column, std::int16_t which,
                        const Where& where = Where::current());
  void copyPage(std::int16_t source, std::int16_t destination, const Where& where = Where::current());
  void toggleKeyLine();
  void restoreStartScreen();

  // The character output of one byte; control characters act as their table says.
  void writeCharacter(std::uint8_t c);
  // The character output of one byte, but a control character shows its glyph instead of acting.
  void writeGlyph(std::uint8_t c);
  void newline();
  void beep();

  // What the line editor needs of the cursor.
  // One cell back; from column 1 to the last column of the row above.
  void moveCursorBack();
  void setCursorPosition(int row, int column);
  // Shows the cursor with the given shape while a line input waits, whatever `cursorVisible` says.
  void showWaitingCursor(int startLine, int endLine);
  // Hides the cursor while a key is handled, until the next showWaitingCursor or applyCursorVisibility.
  void hideCursor();
  // Shows or hides the cursor again according to `cursorVisible`.
  void applyCursorVisibility();

  // Holds back what the display is shown until the hold ends, so that a batch of writes is one update.
  class UpdateHold {
   public:
    explicit UpdateHold(TextScreen& screen) : screen_(screen) { ++screen_.updateHolds_; }
    ~UpdateHold() {
      if (--screen_.updateHolds_ == 0) screen_.present();
    }
    UpdateHold(const UpdateHold&) = delete;
    UpdateHold& operator=(const UpdateHold&) = delete;

   private:
    TextScreen& screen_;
  };

  int mode() const { return mode_; }
  bool colorEnabled() const { return colorEnabled_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int pageCount() const { return pageCount_; }
  int activePage() const { return activePage_; }
  int visiblePage() const { return visiblePage_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStartLine() const { return cursorStartLine_; }
  int cursorEndLine() const { return cursorEndLine_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }
  std::uint8_t attribute() const { return attribute_; }
  int viewTop() const { return viewTop_; }
  int viewBottom() const { return viewBottom_; }
  bool keyLineShown() const { return keyLineShown_; }
  // The colour the border shows; only a 200-line colour display shows one.
  std::optional<int> shownBorder() const;
  // A cell of any page, counted from 1.
  const Cell& cell(int page, int row, int column) const;

 private:
  struct Position {
    int row = 1;
    int column = 1;
  };
  struct Shape {
    int startLine = 7;
    int endLine = 7;
  };
  // The display's mode at program start, which restoreStartScreen returns to.
  struct StartMode {
    bool colorEnabled = true;
    int columns = 80;
    int rows = 25;
    int page = 0;
    Shape cursorShape;
  };

  [[noreturn]] static void fail(const Where& where);
  static void requireBytes(std::initializer_list<Argument> arguments, const Where& where);

  void beginOperation();
  void present();
  platform::CursorView cursorView() const;
  // Ends a line input's override of the cursor (waiting shape or hidden): `cursorVisible` decides again.
  void endCursorOverride();

  Cell* pageCells(int page);
  const Cell* pageCells(int page) const;
  Cell* rowCells(int page, int row);
  void touch(int page);
  bool inViewport(int row) const { return row >= viewTop_ && row <= viewBottom_; }

  void setDisplayMode(bool colorEnabled, int columns, int rows);
  void resetViewport();
  void switchPages(int active, int visible);
  void output(std::uint8_t c);
  void put(std::uint8_t c);
  void writeBlock(std::string_view text);
  void advanceLine();
  void shiftLines();
  void fillRows(int first, int last);

  platform::Display& display_;
  platform::DisplayClass displayClass_;
  StartMode start_;
  int mode_ = 0;
  bool colorEnabled_ = true;
  int columns_ = 80;
  int rows_ = 25;
  int pageCount_ = 8;
  std::vector<Cell> cells_;           // every page, page after page, row by row
  std::vector<Position> remembered_;  // each page's cursor when it was last the active page
  int activePage_ = 0;
  int visiblePage_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  int cursorStartLine_ = 7;
  int cursorEndLine_ = 7;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  std::uint8_t attribute_ = 7;
  int viewTop_ = 1;
  int viewBottom_ = 24;
  bool keyLineShown_ = false;

  std::optional<Shape> waitingShape_;  // set while a line input waits for a key
  bool cursorHidden_ = false;          // set while a line input handles a key
  int updateHolds_ = 0;
  bool operationRan_ = false;
  bool startModePending_ = false;   // the start mode could not be represented: the first operation sets ours
  bool startShiftPending_ = false;  // the cursor started on the last row
  bool shownChanged_ = false;       // cells of the visible page, the page itself, colour or geometry
  platform::CursorView shownCursor_;
};

}  // namespace cavedart
