/*
 * Keeps the written bytes raw and replays them from the stored start on each overlay call, into a
 * copy, so the caller's cells stay unchanged. The same bytes later give echo its text.
 */
#include "frame_handling/console_text.hpp"

#include <algorithm>

namespace cavedart::platform {

void ConsoleText::write(std::uint8_t byte, int cursorRow, int cursorColumn) {
  if (written_.empty()) {
    startRow_ = cursorRow;
    startColumn_ = cursorColumn;
  }
  written_.push_back(static_cast<char>(byte));
}

std::vector<Cell> ConsoleText::overlay(std::span<const Cell> cells, int columns, int rows) const {
  std::vector<Cell> page(cells.begin(), cells.end());
  if (columns <= 0 || rows <= 0) return page;
  int row = std::clamp(startRow_, 1, rows);
  int column = std::clamp(startColumn_, 1, columns + 1);  // one past the last: a pending wrap
  auto lineFeed = [&] {
    if (row < rows) {
      ++row;
      return;
    }
    // Copying forward is sound for this overlap because the destination precedes the source; with
    // one row nothing moves and the row is only blanked.
    std::copy(page.begin() + columns, page.end(), page.begin());
    std::fill(page.end() - columns, page.end(), Cell{32, attribute});
  };
  for (char c : written_) {
    auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case '\r':
        column = 1;
        break;
      case '\n':
        lineFeed();
        break;
      case '\b':
        column = std::max(1, column - 1);
        break;
      case '\a':
        break;
      default:
        // Wrapping waits for the next drawn byte: at 80 columns, a full row leaves column 81, and
        // a following "\r\n" then moves down one row, not two.
        if (column > columns) {
          column = 1;
          lineFeed();
        }
        page[static_cast<std::size_t>((row - 1) * columns + column - 1)] = Cell{byte, attribute};
        ++column;
    }
  }
  return page;
}

std::string ConsoleText::echo(const GlyphSpelling& glyph) const {
  std::string text;
  for (char c : written_) {
    auto byte = static_cast<std::uint8_t>(c);
    // Unlike in overlay, a backspace is spelled as a glyph here.
    if (byte == '\r' || byte == '\n') {
      text += c;
    } else if (byte != '\a') {
      glyph(byte, text);
    }
  }
  return text;
}

}  // namespace cavedart::platform
