#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/display.hpp"

namespace cavedart::platform::terminal {

// A visible page to present, blank (space, white on black) until written.
struct TestPage {
  TestPage(int columnCount = 40, int rowCount = 43)
      : columns(columnCount), rows(rowCount), cells(static_cast<std::size_t>(columnCount) * rowCount) {}

  // Writes code page 437 bytes from (row, column), counted from 1.
  void put(int row, int column, std::string_view text, std::uint8_t attribute = 7) {
    for (char byte : text) {
      at(row, column++) = Cell{static_cast<std::uint8_t>(byte), attribute};
    }
  }
  Cell& at(int row, int column) { return cells[static_cast<std::size_t>(row - 1) * columns + column - 1]; }
  DisplayFrame frame() const { return DisplayFrame{cells, columns, rows, colourEnabled, cursor}; }

  int columns;
  int rows;
  std::vector<Cell> cells;
  bool colourEnabled = true;
  CursorView cursor;
};

}  // namespace cavedart::platform::terminal
