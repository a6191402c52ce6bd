/*
 * Turns a page of character cells into terminal output that carries the difference from the last
 * picture. present and presentTooSmall each build a Page and hand it to draw, which works out its
 * placement, clears the terminal if that changed, then draws the rows, the status line and, last,
 * the cursor. Below them, moveTo and setStyle compare the wanted position and style with the
 * recorded ones and append the change. This holds only while the records (shownCells_, style_,
 * cursorRow_, cursorColumn_) match the terminal, so code that appends to out must update them, and
 * the caller must send the bytes complete and in order.
 */
#include "hosts/terminal/present/presenter.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "hosts/terminal/present/colour_palette.hpp"
#include "hosts/terminal/present/presentation_sequences.hpp"

namespace cavedart::platform::terminal {
namespace {

// A text cell is 8 scan lines high (0..7); a cursor that starts on its middle line or above, as the
// insert-mode half block does, shows as a block.
constexpr int cellHalfLine = 4;
constexpr int blockShape = 2;      // CSI 2 SP q, steady block
constexpr int underlineShape = 4;  // CSI 4 SP q, steady underline

constexpr std::uint8_t blankCode = 32;
// What a cleared cell shows, and a value no cell's key takes, for a cell in an unknown state.
constexpr Cell erasedKey{blankCode, 0x00};
// visualKey turns code 0 into a blank, so this never equals a key and the cell is drawn on the
// next pass.
constexpr Cell unknownKey{0, 0x00};
// About what a row's deletion costs, counted in cells written
constexpr int shiftCostInCells = 3;
constexpr std::uint8_t noticeAttribute = 7;

// Collects the digits from the lowest up and appends them backwards: 205 is stored as 5, 0, 2. The
// do loop runs at least once, so 0 gives "0". Expects a value of 0 or more.
void appendNumber(int value, std::string& out) {
  std::array<char, 12> digits{};
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out += digits[--count];
}

int digitCount(int value) {
  int count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

// CSI n final, with n left out where it is the default 1; a final of 0 is no sequence.
struct Step {
  int count = 1;
  char final = 0;
  // ESC, [ and the final are 3 bytes and a count adds its digits, so 12 steps take 5. It must
  // agree with appendTo, since the choice between movements rests on it.
  int length() const { return final == 0 ? 0 : 3 + (count != 1 ? digitCount(count) : 0); }
  void appendTo(std::string& out) const {
    if (final == 0) return;
    out += "\x1b[";
    if (count != 1) appendNumber(count, out);
    out += final;
  }
};

Step shorter(Step a, Step b) {
  return b.length() < a.length() ? b : a;
}

// The way from one place to another: CSI row ; column H, or a vertical and a horizontal step, or
// nothing where the two are the same.
struct Movement {
  Step vertical;
  Step horizontal;
  bool absolute = false;
  int row = 0;
  int column = 0;

  std::size_t length() const {
    if (!absolute) return static_cast<std::size_t>(vertical.length() + horizontal.length());
    std::size_t bytes = 3;
    if (row > 0 || column > 0) bytes += static_cast<std::size_t>(digitCount(row + 1));
    if (column > 0) bytes += 1 + static_cast<std::size_t>(digitCount(column + 1));
    return bytes;
  }
  void appendTo(std::string& out) const {
    if (!absolute) {
      vertical.appendTo(out);
      horizontal.appendTo(out);
      return;
    }
    out += "\x1b[";
    if (row > 0 || column > 0) appendNumber(row + 1, out);
    if (column > 0) {
      out += ';';
      appendNumber(column + 1, out);
    }
    out += 'H';
  }
};

// The shortest movement there from the cursor; a cursor row or column of -1 is not known.
Movement movementBetween(int cursorRow, int cursorColumn, int row, int column) {
  if (row == cursorRow && column == cursorColumn) return Movement{};
  Movement absolute{Step{}, Step{}, true, row, column};
  // Without a known row there is nothing to step from. An unknown column alone still allows CSI G,
  // which counts from the left edge.
  if (cursorRow < 0) return absolute;
  Movement relative;
  if (row != cursorRow) {
    relative.vertical =
        shorter(Step{std::abs(row - cursorRow), row > cursorRow ? 'B' : 'A'}, Step{row + 1, 'd'});
  }
  if (column != cursorColumn) {
    relative.horizontal = Step{column + 1, 'G'};
    if (cursorColumn >= 0) {
      relative.horizontal = shorter(Step{std::abs(column - cursorColumn), column > cursorColumn ? 'C' : 'D'},
                                    relative.horizontal);
    }
  }
  // From row 2, column 5 to the corner, CSI d and CSI G take 3 bytes each, so CSI H with 3 wins; a
  // tie goes to the steps.
  return absolute.length() < relative.length() ? absolute : relative;
}

int cellColumnsFor(int columns, TerminalSize size, std::optional<int> chosen) {
  if (chosen) return *chosen;
  return size.columns >= 2 * columns ? 2 : 1;
}

std::string sizeText(TerminalSize size) {
  return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

}  // namespace

Presenter::Presenter(TerminalTraits traits, std::optional<int> cellColumns)
    : traits_(traits),
      cellColumns_(cellColumns),
      narrowGlyphs_(traits.utf8, 1, traits.ambiguousWide),
      wideGlyphs_(traits.utf8, 2, traits.ambiguousWide) {}

TerminalSize Presenter::sizeNeeded(int columns, int rows, TerminalSize size, std::optional<int> cellColumns) {
  return TerminalSize{columns * cellColumnsFor(columns, size, cellColumns), rows};
}

bool Presenter::fits(int columns, int rows, TerminalSize size, std::optional<int> cellColumns) {
  const TerminalSize needed = sizeNeeded(columns, rows, size, cellColumns);
  return size.columns >= needed.columns && size.rows >= needed.rows;
}

bool Presenter::setStatus(std::string_view text) {
  if (status_ == text) return false;
  status_ = text;
  return true;
}

// Forgetting the placement is what forces the repaint: draw then finds a difference, clears the
// terminal and resets the style and cell records itself. The cursor's visibility and shape are
// forgotten here because clearing does not set them.
void Presenter::invalidate() {
  placement_.reset();
  cursorShown_.reset();
  cursorShape_.reset();
  cursorRow_ = -1;
  cursorColumn_ = -1;
}

void Presenter::present(const DisplayFrame& frame, TerminalSize size, std::string& out) {
  if (!fits(frame.columns, frame.rows, size, cellColumns_)) {
    // the least that will do
    presentTooSmall(sizeNeeded(frame.columns, frame.rows, TerminalSize{}, cellColumns_), size, out);
    return;
  }
  Page page{frame.cells, frame.columns, frame.rows,
            traits_.colours == ColourDepth::none || !frame.colourEnabled, frame.cursor};
  draw(page, size, cellColumnsFor(frame.columns, size, cellColumns_), out);
}

// Lays the lines out as a page of their own, cut to the terminal, and draws it like a frame at one
// column a cell. The longest fixed line has 35 characters, so a terminal of 20 columns shows at
// most the first 20 of each line.
void Presenter::presentTooSmall(TerminalSize needed, TerminalSize size, std::string& out) {
  const std::array<std::string, 4> lines = {
      "The terminal is too small.",
      "Needed: " + sizeText(needed),
      "It has: " + sizeText(size),
      "Enlarge it; Escape ends the flight.",
  };
  int columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, static_cast<int>(line.size()));
  columns = std::clamp(columns, 0, size.columns);
  int rows = std::clamp(static_cast<int>(lines.size()), 0, size.rows);
  noticeCells_.assign(static_cast<std::size_t>(columns) * rows, Cell{blankCode, noticeAttribute});
  for (int row = 0; row < rows; ++row) {
    const std::string& line = lines[row];
    for (int column = 0; column < columns && column < static_cast<int>(line.size()); ++column) {
      noticeCells_[row * columns + column].character = static_cast<std::uint8_t>(line[column]);
    }
  }
  draw(Page{noticeCells_, columns, rows, traits_.colours == ColourDepth::none, CursorView{}}, size, 1, out);
}

void Presenter::draw(const Page& page, TerminalSize size, int cellColumns, std::string& out) {
  // Integer division puts an odd spare row or column below or to the right: 80 x 25 cells on 100 x
  // 30 start at row 2, column 10.
  Placement placement{size,
                      (size.rows - page.rows) / 2,
                      (size.columns - page.columns * cellColumns) / 2,
                      cellColumns,
                      page.columns,
                      page.rows,
                      page.monochrome};
  std::size_t start = out.size();
  out += synchronizedBegin;
  std::size_t body = out.size();

  if (placement_ != placement) {
    // Cleared in the erase colour, a blank picture needs nothing more
    out += attributesReset;
    // The reset has just made this true of the terminal; setStyle writes only differences, so the
    // record must be set before it runs.
    style_ = Style{};
    setStyle(eraseStyle(page.monochrome), out);
    out += "\x1b[2J";
    cursorRow_ = -1;
    cursorColumn_ = -1;
    placement_ = placement;
    // A cleared cell counts as an erased blank, so blanks of that look cost no output. Emptying
    // presentedCells_ makes drawRow compare each row cell by cell instead of skipping it.
    shownCells_.assign(page.cells.size(), erasedKey);
    presentedCells_.clear();
    statusShown_.clear();
  }
  const GlyphTable& glyphs = cellColumns == 2 ? wideGlyphs_ : narrowGlyphs_;
  for (int row = 0; row < page.rows; ++row) drawRow(page, placement, glyphs, row, out);
  presentedCells_.assign(page.cells.begin(), page.cells.end());
  drawStatus(placement, out);
  drawCursor(page, placement, out);

  if (out.size() == body) {
    out.resize(start);
  } else {
    out += synchronizedEnd;
  }
}

// Splits a PC text attribute: bits 0 to 3 are the foreground, 4 to 6 the background, 7 the blink.
// 0x9E is foreground 14 on background 1, blinking. In black and white the colours become the
// terminal's defaults, with bold for foregrounds 8 to 15 and reverse video for a light background.
Presenter::Look Presenter::lookOf(Cell cell, bool monochrome) {
  int foreground = cell.attribute & 0x0F;
  int background = (cell.attribute >> 4) & 0x07;
  bool blink = (cell.attribute & 0x80) != 0;
  if (!monochrome) return Look{Style{foreground, background, false, blink, false}, cell.character};
  // A black-and-white display hides a character in the colour of its background
  std::uint8_t code = foreground == background ? blankCode : cell.character;
  return Look{Style{-1, -1, (foreground & 8) != 0, blink, isLightBackground(background)}, code};
}

// Drops what cannot be seen, so that a change in it draws nothing. In colour, blanks with
// attributes 0x17 and 0x1F both give 0x10; code 0 counts as a blank too.
Cell Presenter::visualKey(Cell cell, bool monochrome) {
  Look look = lookOf(cell, monochrome);
  if (look.code != blankCode && look.code != 0) return cell;
  // Of a blank only its background shows
  if (monochrome) return Cell{blankCode, static_cast<std::uint8_t>(look.style.reverse ? 0x70 : 0x00)};
  return Cell{blankCode, static_cast<std::uint8_t>(cell.attribute & 0x70)};
}

Presenter::Style Presenter::eraseStyle(bool monochrome) const {
  Style erase = style_;
  erase.background = monochrome ? -1 : 0;
  erase.reverse = false;  // some terminals clear in reverse video
  return erase;
}

void Presenter::drawRow(const Page& page, const Placement& placement, const GlyphTable& glyphs, int row,
                        std::string& out) {
  const std::size_t first = static_cast<std::size_t>(row) * page.columns;
  const Cell* cells = &page.cells[first];
  // A row whose cells are as they were needs nothing: one comparison says so
  static_assert(std::has_unique_object_representations_v<Cell>);
  // After a clear presentedCells_ is empty, so the sizes differ and the row goes through the full
  // comparison. memcmp needs cells without padding, which the assertion above ensures.
  if (presentedCells_.size() == page.cells.size() &&
      std::memcmp(cells, &presentedCells_[first], sizeof(Cell) * static_cast<std::size_t>(page.columns)) ==
          0) {
    return;
  }
  Cell* shown = &shownCells_[first];
  int terminalRow = placement.top + row;
  rowKeys_.resize(page.columns);
  Cell* key = rowKeys_.data();
  int changed = 0;
  int changedAfterShift = 1;  // the cell that enters on the right
  for (int column = 0; column < page.columns; ++column) {
    key[column] = visualKey(cells[column], page.monochrome);
    changed += key[column] != shown[column];
    if (column + 1 < page.columns) changedAfterShift += key[column] != shown[column + 1];
  }
  // A row that moved one cell left: deleting its first cell moves the rest with it
  if (changedAfterShift + shiftCostInCells < changed) {
    // The deletion pulls in blanks at the right in the current background, hence the erase style
    // first. With 40 changed cells in place and 1 after the shift, 1 + 3 < 40 chooses it.
    setStyle(eraseStyle(page.monochrome), out);
    moveTo(terminalRow, placement.left, out);
    Step{placement.cellColumns, 'P'}.appendTo(out);
    // The record moves with the terminal. The last cell now holds what came in from beyond the
    // picture, so it is marked to be drawn below.
    std::copy(shown + 1, shown + page.columns, shown);
    shown[page.columns - 1] = unknownKey;
  }
  for (int column = 0; column < page.columns; ++column) {
    if (key[column] == shown[column]) continue;
    Look look = lookOf(cells[column], page.monochrome);
    int terminalColumn = placement.left + column * placement.cellColumns;
    rewriteGap(page, placement, glyphs, row, terminalColumn, out);
    moveTo(terminalRow, terminalColumn, out);
    setStyle(look.style, out);
    out += glyphs.glyphOf(look.code);
    shown[column] = key[column];
    cursorColumn_ += placement.cellColumns;
    // With autowrap off the cursor stays in the last column rather than moving past it, so its
    // column is recorded as unknown and the next move names the column outright.
    if (cursorColumn_ >= placement.size.columns) cursorColumn_ = -1;  // held at the right edge
  }
}

void Presenter::rewriteGap(const Page& page, const Placement& placement, const GlyphTable& glyphs, int row,
                           int terminalColumn, std::string& out) {
  int fromColumn = cursorColumn_ - placement.left;
  // Only cells left of the target in this row may be rewritten, from the start of a cell; drawRow
  // has already brought those up to date. An unknown column of -1 makes fromColumn negative and
  // ends here too.
  if (cursorRow_ != placement.top + row || fromColumn < 0 || cursorColumn_ >= terminalColumn ||
      fromColumn % placement.cellColumns != 0) {
    return;
  }
  // The cells between are unchanged: writing them again in the same style can be cheaper than a move
  std::size_t moveBytes =
      movementBetween(cursorRow_, cursorColumn_, placement.top + row, terminalColumn).length();
  std::size_t gapBytes = 0;
  int first = fromColumn / placement.cellColumns;
  int last = (terminalColumn - placement.left) / placement.cellColumns;
  const Cell* cells = &page.cells[static_cast<std::size_t>(row) * page.columns];
  for (int column = first; column < last; ++column) {
    Look look = lookOf(cells[column], page.monochrome);
    if (look.style != style_) return;
    gapBytes += glyphs.glyphOf(look.code).size();
    // Two one-byte glyphs beat CSI 2 C with its 4 bytes; two of three bytes do not.
    if (gapBytes > moveBytes) return;
  }
  for (int column = first; column < last; ++column)
    out += glyphs.glyphOf(lookOf(cells[column], page.monochrome).code);
  cursorColumn_ = terminalColumn;
}

void Presenter::drawCursor(const Page& page, const Placement& placement, std::string& out) {
  if (!page.cursor.shown || page.rows == 0 || page.columns == 0) {
    if (cursorShown_ != false) out += cursorHide;
    cursorShown_ = false;
    return;
  }
  // A pending wrap leaves the cursor in the last column
  int row = std::clamp(page.cursor.row, 1, page.rows) - 1;
  int column = std::clamp(page.cursor.column, 1, page.columns) - 1;
  moveTo(placement.top + row, placement.left + column * placement.cellColumns, out);
  int shape = page.cursor.startLine <= cellHalfLine ? blockShape : underlineShape;
  if (cursorShape_ != shape) {
    out += "\x1b[";
    appendNumber(shape, out);
    out += " q";
    cursorShape_ = shape;
  }
  if (cursorShown_ != true) out += cursorShow;
  cursorShown_ = true;
}

void Presenter::drawStatus(const Placement& placement, std::string& out) {
  const int row = placement.top + placement.rows;
  if (statusShown_ == status_ || row >= placement.size.rows) return;
  const std::string text = status_.substr(0, static_cast<std::size_t>(placement.size.columns));
  const int length = static_cast<int>(text.size());
  Style plain = eraseStyle(placement.monochrome);
  plain.foreground = placement.monochrome ? -1 : 7;
  plain.bold = false;
  plain.blink = false;
  setStyle(plain, out);
  moveTo(row, 0, out);
  // Clears the whole line in the background just set, so nothing of a longer text stays beside a
  // shorter one. A text of 20 characters on 80 columns then starts at column 30.
  out += "\x1b[2K";
  if (!text.empty()) {
    moveTo(row, (placement.size.columns - length) / 2, out);
    // The text is ASCII: a byte a column
    out += text;
    cursorColumn_ += length;
    if (cursorColumn_ >= placement.size.columns) cursorColumn_ = -1;  // held at the right edge
  }
  statusShown_ = status_;
}

void Presenter::moveTo(int row, int column, std::string& out) {
  movementBetween(cursorRow_, cursorColumn_, row, column).appendTo(out);
  cursorRow_ = row;
  cursorColumn_ = column;
}

// Writes one SGR sequence with just the attributes that differ from style_, which must describe
// the terminal when this is called. Bold comes first and needs no separator; each later one puts a
// semicolon if something precedes it.
void Presenter::setStyle(const Style& style, std::string& out) {
  if (style_ == style) return;
  out += "\x1b[";
  std::size_t first = out.size();
  auto separate = [&] {
    if (out.size() > first) out += ';';
  };
  if (style.bold != style_.bold) {
    out += style.bold ? "1" : "22";
  }
  if (style.blink != style_.blink) {
    separate();
    out += style.blink ? "5" : "25";
  }
  if (style.reverse != style_.reverse) {
    separate();
    out += style.reverse ? "7" : "27";
  }
  if (style.foreground != style_.foreground) {
    separate();
    appendColour(style.foreground, false, out);
  }
  if (style.background != style_.background) {
    separate();
    appendColour(style.background, true, out);
  }
  out += 'm';
  style_ = style;
}

void Presenter::appendColour(int pcColour, bool background, std::string& out) const {
  if (pcColour < 0) {
    out += background ? "49" : "39";
    return;
  }
  switch (traits_.colours) {
    case ColourDepth::trueColour: {
      Rgb rgb = vgaPalette[pcColour];
      out += background ? "48;2;" : "38;2;";
      appendNumber(rgb.red, out);
      out += ';';
      appendNumber(rgb.green, out);
      out += ';';
      appendNumber(rgb.blue, out);
      break;
    }
    case ColourDepth::palette256:
      out += background ? "48;5;" : "38;5;";
      appendNumber(palette256Of(pcColour), out);
      break;
    case ColourDepth::ansi16:
    // Under none each page is monochrome and its colours are -1, so the return above has already
    // dealt with it.
    case ColourDepth::none: {
      int ansi = ansiColourOf(pcColour);
      // ANSI colour 4 as a background gives 30 + 10 + 4 = 44, and 12 as a foreground 90 + 4 = 94.
      appendNumber((ansi < 8 ? 30 : 90) + (background ? 10 : 0) + (ansi & 7), out);
      break;
    }
  }
}

}  // namespace cavedart::platform::terminal
