/*
 * Fills the grid's upper half from the patterns and its lower half from a second, mirrored pass.
 */
#include "game/tile_grid.hpp"

#include <string_view>

#include "game/cave_patterns.hpp"

namespace cavedart {

void loadTileGrid(TileGrid& grid) {
  PatternReader reader;
  std::string_view pattern;
  for (int r = 1; r <= 20; ++r) {
    pattern = reader.read();
    for (int c = 1; c <= 20; ++c) grid(c, r) = characterCode(pattern.substr(c - 1, 1));
  }
  // Without this the 21st read would raise error 4.
  reader.rewind();
  // Pattern 1 lands in row 40, pattern 20 in row 21.
  for (int r = 20; r >= 1; --r) {
    pattern = reader.read();
    for (int c = 1; c <= 20; ++c) grid(c, r + 20) = characterCode(pattern.substr(c - 1, 1));
  }
}

}  // namespace cavedart
