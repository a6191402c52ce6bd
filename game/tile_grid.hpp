#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cavedart {

// The character codes the cave is drawn from: column c is one whole 40-row cave column whose ceiling
// and floor are c rows thick, the edge included.
class TileGrid {
 public:
  static constexpr int columns = 20;
  static constexpr int rows = 40;

  // Counted from 1: column 1..20, row 1..40.
  std::int16_t operator()(int column, int row) const { return codes_[indexOf(column, row)]; }
  std::int16_t& operator()(int column, int row) { return codes_[indexOf(column, row)]; }

 private:
  static constexpr std::size_t indexOf(int column, int row) {
    return static_cast<std::size_t>((column - 1) * rows + (row - 1));
  }
  std::array<std::int16_t, columns * rows> codes_{};
};

// Rows 1..20 from the patterns in order, then rows 40 down to 21 from them again: the floor mirrors
// the ceiling.
void loadTileGrid(TileGrid& grid);

}  // namespace cavedart
