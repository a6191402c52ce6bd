/*
 * Checks a screenshot against pages that the dots library draws with the default font. The
 * screenshot is read one glyph dot at a time through glyphDot, which maps page dots to window
 * pixels, and colours are compared within a small tolerance. Text is drawn once at the top left of
 * a blank page, then held against one position or tried at many. A view refers to its screenshot
 * without copying it, so the screenshot must outlive the view.
 */
#include "tests/e2e/window_view.hpp"

#include <cstdlib>

#include "screen_picture/font_file.hpp"
#include "screen_picture/picture_fit.hpp"

namespace cavedart::e2e {
namespace {

using platform::dots::PageDots;

bool near(Pixel a, Pixel b) {
  // The limit holds for each channel by itself: 0xAA against 0xA6 differs by 4 and passes, 0xA5
  // differs by 5 and fails.
  constexpr int tolerance = 4;
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// The dots library's own drawing of `text` in a 40-column page.
std::vector<platform::dots::Rgba> drawnText(const std::string& text, std::uint8_t attribute) {
  std::vector<platform::Cell> cells(WindowView::columns * WindowView::rows, platform::Cell{32, 0});
  // The text starts in the page's first cell whatever place it is later sought at; matches relies
  // on that when it indexes these dots.
  for (std::size_t i = 0; i < text.size() && i < cells.size(); ++i) {
    cells[i] = platform::Cell{static_cast<std::uint8_t>(text[i]), attribute};
  }
  platform::DisplayFrame frame;
  frame.cells = cells;
  frame.columns = WindowView::columns;
  frame.rows = WindowView::rows;
  PageDots page(defaultFont());
  page.draw(frame, platform::dots::BlinkPhase{});
  return page.dots();
}

}  // namespace

const platform::dots::Font& defaultFont() {
  // Loaded at the first call and kept to the end of the process, so the reference stays valid.
  static const platform::dots::Font font = platform::dots::loadFontFile(CAVEDART_FONT_FILE);
  return font;
}

WindowView::WindowView(const Screenshot& shot)
    : shot_(shot), picture_(platform::dots::fitPicture(shot.width, shot.height)) {}

Pixel WindowView::glyphDot(CellPosition cell, int x, int y) const {
  // A glyph dot is two dots wide at 40 columns; its middle is between them.
  const double dotX = PageDots::borderWidth + (cell.column - 1) * 16 + x * 2 + 1.0;
  // Rows are one dot per glyph line, so half a dot reaches the middle: row 2, y 3 gives 11.5 dots
  // below the border.
  const double dotY = PageDots::borderHeight + (cell.row - 1) * 8 + y + 0.5;
  // Scales from page dots to picture pixels, then moves by the picture's corner. In a picture
  // three times the page's width, dot position 43 lands 129 pixels from its left edge.
  const int pixelX = picture_.x + static_cast<int>(dotX * picture_.width / PageDots::width);
  const int pixelY = picture_.y + static_cast<int>(dotY * picture_.height / PageDots::height);
  return shot_.at(pixelX, pixelY);
}

// One matching dot of the 64 is enough, so a cell's background counts as much as its glyph.
bool WindowView::cellShows(CellPosition cell, Pixel colour) const {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (near(glyphDot(cell, x, y), colour)) return true;
    }
  }
  return false;
}

std::optional<int> WindowView::rowShowing(int column, Pixel colour) const {
  for (int row = 1; row <= rows; ++row) {
    if (cellShows({row, column}, colour)) return row;
  }
  return std::nullopt;
}

bool WindowView::showsText(CellPosition at, const std::string& text, std::uint8_t attribute) const {
  return matches(at, drawnText(text, attribute), static_cast<int>(text.size()));
}

bool WindowView::matches(CellPosition at, const std::vector<platform::dots::Rgba>& expected,
                         int length) const {
  // Text may end in the last column but not run past it: 5 characters from column 36 end at 40 and
  // fit, from 37 they do not. Empty text matches, as no dot is compared.
  if (at.column + length - 1 > columns) return false;
  for (int i = 0; i < length; ++i) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Indexed from the drawn page's corner, not from `at`. Character 2 at x 3 is 38 dots right
        // of the border, the left one of its pair.
        const platform::dots::Rgba dot = expected[static_cast<std::size_t>(
            (PageDots::borderHeight + y) * PageDots::width + PageDots::borderWidth + i * 16 + x * 2)];
        if (!near(glyphDot({at.row, at.column + i}, x, y), Pixel{dot.r, dot.g, dot.b})) return false;
      }
    }
  }
  return true;
}

bool WindowView::showsPage(const std::vector<platform::Cell>& cells, std::optional<CellPosition> skip) const {
  platform::DisplayFrame frame;
  frame.cells = cells;
  frame.columns = columns;
  frame.rows = rows;
  PageDots page(defaultFont());
  page.draw(frame, platform::dots::BlinkPhase{});
  const std::vector<platform::dots::Rgba>& expected = page.dots();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      // An empty `skip` equals no position, so then the whole page is compared.
      if (skip == CellPosition{row, column}) continue;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const platform::dots::Rgba dot = expected[static_cast<std::size_t>(
              (PageDots::borderHeight + (row - 1) * 8 + y) * PageDots::width + PageDots::borderWidth +
              (column - 1) * 16 + x * 2)];
          if (!near(glyphDot({row, column}, x, y), Pixel{dot.r, dot.g, dot.b})) return false;
        }
      }
    }
  }
  return true;
}

std::optional<CellPosition> WindowView::findText(const std::string& text, std::uint8_t attribute) const {
  // Drawn once for all positions, since only the place read in the screenshot changes.
  const std::vector<platform::dots::Rgba> expected = drawnText(text, attribute);
  const int length = static_cast<int>(text.size());
  for (int row = 1; row <= rows; ++row) {
    // Seven characters are tried from columns 1 to 34; text longer than a row is tried nowhere and
    // gives nullopt.
    for (int column = 1; column + length - 1 <= columns; ++column) {
      if (matches({row, column}, expected, length)) return CellPosition{row, column};
    }
  }
  return std::nullopt;
}

}  // namespace cavedart::e2e
