/*
 * Turns a page of character cells into a picture of coloured dots and tells which parts changed
 * since the previous draw. Each draw works out the layout and the cursor from the frame, compares
 * them with what the last draw left in the object, stores the new state and only then paints,
 * because the painting steps read that state. The dots stay between draws, so a cell that looks
 * the same is skipped; a new layout or colour mode repaints them all. Changed cells are reported
 * both as areas within a row and as one enclosing rectangle.
 */
#include "screen_picture/page_dots.hpp"

#include <algorithm>
#include <array>

#include "pc_text/vga_palette.hpp"

namespace cavedart::platform::dots {
namespace {

constexpr int cellLines = 8;
constexpr int lastCursorLine = cellLines - 1;
constexpr std::uint8_t blinkBit = 0x80;

// Drawn where the font has no glyph, so a missing one is seen rather than taken for a blank
constexpr std::array<std::uint8_t, cellLines> lackingGlyph = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};

constexpr Rgba dotOf(Rgb colour) {
  return Rgba{colour.red, colour.green, colour.blue, 255};
}

constexpr std::array<Rgba, 16> colourDots = [] {
  std::array<Rgba, 16> dots{};
  for (std::size_t colour = 0; colour < dots.size(); ++colour) dots[colour] = dotOf(vgaPalette[colour]);
  return dots;
}();

// The grey a VGA's colour-summing shows for each colour in a black-and-white mode
constexpr std::array<Rgba, 16> greyDots = [] {
  std::array<Rgba, 16> dots{};
  for (std::size_t colour = 0; colour < dots.size(); ++colour) {
    Rgb rgb = vgaPalette[colour];
    // The weights add up to 100 and the 50 rounds to the nearest: 170, 85, 0 gives (5100 + 5015 +
    // 0 + 50) / 100 = 101. White gives 255, so the result always fits the byte.
    auto grey = static_cast<std::uint8_t>((30 * rgb.red + 59 * rgb.green + 11 * rgb.blue + 50) / 100);
    dots[colour] = Rgba{grey, grey, grey, 255};
  }
  return dots;
}();

// Runs of changed cells along a row, gathered into one area while that at most doubles what is sent:
// a rectangle more costs more than a few unchanged cells sent between.
struct RowSpan {
  int start = 0;
  int end = 0;
  int changedCells = 0;

  // Takes in the run from runStart up to runEnd, or says that it belongs to an area of its own.
  bool take(int runStart, int runEnd) {
    if (changedCells == 0) {
      *this = RowSpan{runStart, runEnd, runEnd - runStart};
      return true;
    }
    const int cells = changedCells + runEnd - runStart;
    // With columns 0 to 2 held, a run from 5 to 7 makes 4 changed cells in a width of 7, within 8,
    // and joins. A run from 11 to 12 would make 3 in a width of 12, over 6, and is refused,
    // leaving the span as it was.
    if (runEnd - start > 2 * cells) return false;
    end = runEnd;
    changedCells = cells;
    return true;
  }
};

}  // namespace

void PageDots::Extent::add(int x, int y, int w, int h) {
  left = std::min(left, x);
  top = std::min(top, y);
  right = std::max(right, x + w);
  bottom = std::max(bottom, y + h);
}

DotRect PageDots::Extent::rect() const {
  // Without any width or height the result is the default rectangle, never one of negative size.
  if (right <= left || bottom <= top) return DotRect{};
  return DotRect{left, top, right - left, bottom - top};
}

PageDots::PageDots(const Font& font)
    : font_(font), dots_(static_cast<std::size_t>(width) * height, colourDots[0]) {}

PageDots::Geometry PageDots::geometryOf(const DisplayFrame& frame) {
  Geometry geometry;
  if (frame.columns <= 0 || frame.rows <= 0) return geometry;
  geometry.columns = frame.columns;
  geometry.cellWidth = frame.columns <= 40 ? 16 : 8;
  geometry.shownColumns = std::min(frame.columns, textWidth / geometry.cellWidth);
  // Only rows the cells fill completely are shown, so drawing never reads past their end: 1990
  // cells at 80 columns give 24 rows.
  std::size_t wholeRows = frame.cells.size() / static_cast<std::size_t>(frame.columns);
  geometry.shownRows = static_cast<int>(std::min(
      {static_cast<std::size_t>(frame.rows), static_cast<std::size_t>(textHeight / cellLines), wholeRows}));
  return geometry;
}

PageDots::CursorBar PageDots::cursorBarOf(const DisplayFrame& frame, const Geometry& geometry,
                                          bool cursorOn) {
  const CursorView& cursor = frame.cursor;
  int startLine = std::clamp(cursor.startLine, 0, lastCursorLine);
  int endLine = std::clamp(cursor.endLine, 0, lastCursorLine);
  bool onPage = cursor.row >= 1 && cursor.row <= geometry.shownRows && cursor.column >= 1 &&
                cursor.column <= geometry.shownColumns;
  if (!cursor.shown || !cursorOn || !onPage || startLine > endLine) return CursorBar{};
  // The cursor's row and column count from 1, the cell from 0 and over the shown columns: row 2,
  // column 3 of 80 is cell 82.
  return CursorBar{(cursor.row - 1) * geometry.shownColumns + cursor.column - 1, startLine, endLine};
}

// Nothing is clipped here; the caller keeps the rectangle inside the picture.
void PageDots::fill(int x, int y, int w, int h, Rgba colour) {
  for (int line = y; line < y + h; ++line) {
    auto start = dots_.begin() + static_cast<std::ptrdiff_t>(line) * width + x;
    std::fill(start, start + w, colour);
  }
}

// Everything outside the cells: the overscan around the text area and the lines and columns of it
// that no cell covers.
void PageDots::paintBorder(Rgba colour) {
  int cellsRight = borderWidth + geometry_.shownColumns * geometry_.cellWidth;
  int cellsBottom = borderHeight + geometry_.shownRows * cellLines;
  fill(0, 0, width, borderHeight, colour);
  fill(0, cellsBottom, width, height - cellsBottom, colour);
  fill(0, borderHeight, borderWidth, cellsBottom - borderHeight, colour);
  fill(cellsRight, borderHeight, width - cellsRight, cellsBottom - borderHeight, colour);
}

void PageDots::drawCell(int cell, Cell shown, bool withCursor) {
  const std::array<Rgba, 16>& palette = colourEnabled_ ? colourDots : greyDots;
  Rgba foreground = palette[shown.attribute & 15];
  // The top bit means blinking, so the background has only three bits: attribute 0x9E is colour 14
  // on colour 1, blinking.
  Rgba background = palette[(shown.attribute >> 4) & 7];
  bool blankedByBlink = (shown.attribute & blinkBit) != 0 && !phase_.textOn;
  const std::uint8_t* glyph =
      font_.present[shown.character] ? font_.glyph(shown.character).data() : lackingGlyph.data();
  int column = cell % geometry_.shownColumns;
  int row = cell / geometry_.shownColumns;
  int scale = geometry_.cellWidth / 8;
  Rgba* line = dots_.data() + static_cast<std::ptrdiff_t>(borderHeight + row * cellLines) * width +
               borderWidth + column * geometry_.cellWidth;
  for (int lineIndex = 0; lineIndex < cellLines; ++lineIndex, line += width) {
    std::uint8_t bits = blankedByBlink ? 0 : glyph[lineIndex];
    // Set after the blink has blanked the glyph, so the cursor shows in the foreground colour even
    // on blanked text.
    if (withCursor && lineIndex >= cursorBar_.startLine && lineIndex <= cursorBar_.endLine) bits = 0xFF;
    Rgba* dot = line;
    for (int bit = 7; bit >= 0; --bit) {
      Rgba colour = ((bits >> bit) & 1) != 0 ? foreground : background;
      for (int copy = 0; copy < scale; ++copy) *dot++ = colour;
    }
  }
}

DotRect PageDots::draw(const DisplayFrame& frame, BlinkPhase phase) {
  Geometry geometry = geometryOf(frame);
  bool everything = !drawn_ || geometry != geometry_ || frame.colourEnabled != colourEnabled_;
  int border = frame.border & 15;
  bool borderChanged = everything || border != border_;
  bool textTurned = phase.textOn != phase_.textOn;
  CursorBar bar = cursorBarOf(frame, geometry, phase.cursorOn);
  // Taken before the members are overwritten below; the old bar is needed to find the cell the
  // cursor has left.
  CursorBar oldBar = everything ? CursorBar{} : cursorBar_;

  drawn_ = true;
  geometry_ = geometry;
  colourEnabled_ = frame.colourEnabled;
  border_ = border;
  phase_ = phase;
  cursorBar_ = bar;
  // Asked as if the cursor were in its lit phase, so that it still counts as blinking while it is
  // dark.
  cursorBlinks_ = cursorBarOf(frame, geometry, true).cell >= 0;
  if (everything) cells_.assign(static_cast<std::size_t>(geometry.shownColumns) * geometry.shownRows, Cell{});

  Extent changed;
  changedAreas_.clear();
  if (borderChanged) {
    paintBorder((colourEnabled_ ? colourDots : greyDots)[border]);
    // The border surrounds the cells, so the enclosing rectangle is the whole picture even if no
    // cell is redrawn.
    changed.add(0, 0, width, height);
    changedAreas_.push_back(DotRect{0, 0, width, height});
  }
  // Where the border changed, the whole picture is the one area.
  const auto addArea = [&](const RowSpan& span, int top) {
    if (span.changedCells == 0 || borderChanged) return;
    changedAreas_.push_back(DotRect{borderWidth + span.start * geometry.cellWidth, top,
                                    (span.end - span.start) * geometry.cellWidth, cellLines});
  };
  blinkingCells_ = 0;
  for (int row = 0; row < geometry.shownRows; ++row) {
    const Cell* source = frame.cells.data() + static_cast<std::ptrdiff_t>(row) * geometry.columns;
    const int top = borderHeight + row * cellLines;
    int runStart = -1;  // the first column of the run of changed cells being passed, if any
    RowSpan span;       // the runs of this row gathered so far into one area
    // One step past the last column, where nothing is drawn, closes a run that reaches the end of
    // the row.
    for (int column = 0; column <= geometry.shownColumns; ++column) {
      bool drawn = false;
      if (column < geometry.shownColumns) {
        Cell shown = source[column];
        int cell = row * geometry.shownColumns + column;
        bool blinking = (shown.attribute & blinkBit) != 0;
        blinkingCells_ += blinking;
        Cell& last = cells_[static_cast<std::size_t>(cell)];
        // Both the cell left and the cell entered are redrawn; a bar that is hidden matches no
        // cell, so switching the cursor off redraws just the old one.
        bool cursorChangedHere = bar != oldBar && (cell == bar.cell || cell == oldBar.cell);
        drawn = everything || shown != last || (textTurned && blinking) || cursorChangedHere;
        if (drawn) {
          last = shown;
          drawCell(cell, shown, cell == bar.cell);
          changed.add(borderWidth + column * geometry.cellWidth, top, geometry.cellWidth, cellLines);
        }
      }
      if (drawn && runStart < 0) runStart = column;
      if (!drawn && runStart >= 0) {
        if (!span.take(runStart, column)) {
          addArea(span, top);
          // The refused run starts the next area, once the gathered one has been handed over.
          span = RowSpan{runStart, column, column - runStart};
        }
        runStart = -1;
      }
    }
    addArea(span, top);
  }
  return changed.rect();
}

// Answers for the frame drawn last: whether a change of phase alone can alter its picture.
bool PageDots::blinks() const {
  return blinkingCells_ > 0 || cursorBlinks_;
}

}  // namespace cavedart::platform::dots
