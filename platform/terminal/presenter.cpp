/*
 * Draws a page of text cells as escape sequences, sending only the differences from what the
 * terminal already shows. present and presentTooSmall each build a Page and hand it to draw, which
 * places it, then draws cells and after them the cursor. The members for placement, cells, style
 * and cursor mirror the terminal's state, and each output step compares with them and updates
 * them. They hold only if all output reaches the terminal in order; invalidate makes the next draw
 * start afresh.
 */
#include "platform/terminal/presenter.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/terminal/colour_palette.hpp"
#include "platform/terminal/presentation_sequences.hpp"

namespace cavedart::platform::terminal {
namespace {

// A text cell is 8 scan lines high; a cursor that starts in its upper half is the insert-mode block.
constexpr int cellHalfLine = 4;
constexpr int blockShape = 2;      // CSI 2 SP q, steady block
constexpr int underlineShape = 4;  // CSI 4 SP q, steady underline

constexpr std::uint8_t blankCode = 32;
constexpr std::uint8_t noticeAttribute = 7;

// Expects a value of 0 or more. Digits come out lowest first and are appended in reverse; the do
// loop makes 0 give one digit.
void appendNumber(int value, std::string& out) {
  std::array<char, 12> digits{};
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out += digits[--count];
}

// An 80-column page gets two columns a cell from 160 terminal columns on; at 159 it gets one.
int cellColumnsFor(int columns, TerminalSize size) {
  return size.columns >= 2 * columns ? 2 : 1;
}

bool fits(TerminalSize needed, TerminalSize size) {
  return size.columns >= needed.columns && size.rows >= needed.rows;
}

std::string sizeText(TerminalSize size) {
  return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

}  // namespace

// Both glyph tables are built here, so a resize that changes the cell width only selects the other
// one.
Presenter::Presenter(TerminalTraits traits)
    : traits_(traits), narrowGlyphs_(traits.utf8, 1), wideGlyphs_(traits.utf8, 2) {}

TerminalSize Presenter::sizeNeeded(int columns, int rows, TerminalSize size) {
  return TerminalSize{columns * cellColumnsFor(columns, size), rows};
}

// style_ and shownCells_ can stay as they are: without a placement the next draw repaints, which
// resets the one and ignores the other until it is refilled.
void Presenter::invalidate() {
  placement_.reset();
  cursorShown_.reset();
  cursorShape_.reset();
  cursorRow_ = -1;
  cursorColumn_ = -1;
}

void Presenter::present(const DisplayFrame& frame, TerminalSize size, std::string& out) {
  TerminalSize needed = sizeNeeded(frame.columns, frame.rows, size);
  if (!fits(needed, size)) {
    presentTooSmall(needed, size, out);
    return;
  }
  // Either side can force black and white: a terminal without colour, or a frame with colour
  // turned off.
  Page page{frame.cells, frame.columns, frame.rows,
            traits_.colours == ColourDepth::none || !frame.colourEnabled, frame.cursor};
  draw(page, size, cellColumnsFor(frame.columns, size), out);
}

void Presenter::presentTooSmall(TerminalSize needed, TerminalSize size, std::string& out) {
  const std::array<std::string, 4> lines = {
      "The terminal is too small.",
      "Needed: " + sizeText(needed),
      "It has: " + sizeText(size),
      "Enlarge it, or press Escape to end.",
  };
  int columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, static_cast<int>(line.size()));
  // The notice is itself cut to the terminal, so a very small one shows the start of the lines and
  // as many of them as fit.
  columns = std::clamp(columns, 0, size.columns);
  int rows = std::clamp(static_cast<int>(lines.size()), 0, size.rows);
  // The Page made below only views these cells, so they live in a member that is left alone until
  // draw returns.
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
  Placement placement{size,
                      (size.rows - page.rows) / 2,
                      (size.columns - page.columns * cellColumns) / 2,
                      cellColumns,
                      page.columns,
                      page.rows,
                      page.monochrome};
  // Remembers the length before the opening mark, so that a call with no changes can take the mark
  // back without touching what the caller had in out.
  std::size_t start = out.size();
  out += synchronizedBegin;
  std::size_t body = out.size();

  // An empty placement_ differs from any placement, so the first call and the one after invalidate
  // repaint. An 80 by 25 page on a 100 by 30 terminal stands at top 2, left 10.
  bool repaint = placement_ != placement;
  if (repaint) {
    // The reset has to precede the clear, which fills the screen with the current background. It
    // also makes the default style_ below true.
    out += attributesReset;
    out += "\x1b[2J";
    style_ = Style{};
    cursorRow_ = -1;
    cursorColumn_ = -1;
    placement_ = placement;
  }
  drawCells(page, placement, repaint, out);
  drawCursor(page, placement, out);
  shownCells_.assign(page.cells.begin(), page.cells.end());

  if (out.size() == body) {
    out.resize(start);
  } else {
    out += synchronizedEnd;
  }
}

void Presenter::drawCells(const Page& page, const Placement& placement, bool repaint, std::string& out) {
  const GlyphTable& glyphs = placement.cellColumns == 2 ? wideGlyphs_ : narrowGlyphs_;
  for (int row = 0; row < page.rows; ++row) {
    for (int column = 0; column < page.columns; ++column) {
      std::size_t index = static_cast<std::size_t>(row) * page.columns + column;
      Cell cell = page.cells[index];
      // On a repaint shownCells_ may have another size, so it must not be indexed. Otherwise the
      // equal placement guarantees the same columns and rows.
      if (!repaint && cell == shownCells_[index]) continue;

      // The low four bits are the foreground, the next three the background, the top one blink:
      // 0x9E is foreground 14 on background 1, blinking.
      int foreground = cell.attribute & 0x0F;
      int background = (cell.attribute >> 4) & 0x07;
      bool blink = (cell.attribute & 0x80) != 0;
      Style style{foreground, background, false, blink, false};
      std::uint8_t code = cell.character;
      if (page.monochrome) {
        // Colours become the terminal's defaults, with bold for the foreground's intensity bit and
        // reverse for a light background.
        style = Style{-1, -1, (foreground & 8) != 0, blink, isLightBackground(background)};
        if (foreground == background) code = blankCode;  // a black-and-white display hides it
      }
      // A cleared terminal already shows a plain blank
      if (repaint && style == Style{} && glyphs.glyphOf(code) == glyphs.glyphOf(blankCode)) continue;

      moveTo(placement.top + row, placement.left + column * placement.cellColumns, out);
      setStyle(style, out);
      out += glyphs.glyphOf(code);
      // Drawing a glyph moves the terminal's cursor too, so the next cell in the row needs no
      // move. At the right edge the position counts as unknown, which forces an absolute move next
      // time.
      cursorColumn_ += placement.cellColumns;
      if (cursorColumn_ >= placement.size.columns) cursorColumn_ = -1;  // held at the right edge
    }
  }
}

void Presenter::drawCursor(const Page& page, const Placement& placement, std::string& out) {
  if (!page.cursor.shown || page.rows == 0 || page.columns == 0) {
    // An unknown state also differs from false, so the hide sequence is sent then too.
    if (cursorShown_ != false) out += cursorHide;
    cursorShown_ = false;
    return;
  }
  // A pending wrap leaves the cursor in the last column
  int row = std::clamp(page.cursor.row, 1, page.rows) - 1;
  // The frame counts from 1: column 81 on an 80-column page is clamped to 80 and becomes index 79.
  int column = std::clamp(page.cursor.column, 1, page.columns) - 1;
  // Drawing cells has moved the cursor, so it is put back after them; if nothing moved, this adds
  // no bytes.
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

// Takes positions counted from 0 and picks the form by what is known. On one row, from column 10
// to 13 gives CSI 3 C and to 11 just CSI C. Otherwise row 4, column 9 gives CSI 5;10 H, and column
// 0 leaves out the second number.
void Presenter::moveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out += "\x1b[";
  if (row == cursorRow_ && cursorColumn_ >= 0 && column > cursorColumn_) {
    int distance = column - cursorColumn_;
    if (distance > 1) appendNumber(distance, out);
    out += 'C';
  } else {
    appendNumber(row + 1, out);
    if (column > 0) {
      out += ';';
      appendNumber(column + 1, out);
    }
    out += 'H';
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Presenter::setStyle(const Style& style, std::string& out) {
  // Needed for more than brevity: with no differences the sequence would be a bare CSI m, which
  // resets every attribute.
  if (style_ == style) return;
  out += "\x1b[";
  std::size_t first = out.size();
  auto separate = [&] {
    if (out.size() > first) out += ';';
  };
  // Each attribute is switched on or off by its own code, so those that stay the same are not sent
  // again. Going from colour 7 on 0 to 7 on 1 sends only the background.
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
  // Must come before the palette lookup, as -1 is no index; 39 and 49 select the default
  // foreground and background.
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
    case ColourDepth::none: {
      int ansi = ansiColourOf(pcColour);
      // ANSI colour 4 gives 34, or 44 as a background; 12 gives 94 or 104.
      appendNumber((ansi < 8 ? 30 : 90) + (background ? 10 : 0) + (ansi & 7), out);
      break;
    }
  }
}

}  // namespace cavedart::platform::terminal
