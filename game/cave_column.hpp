#pragma once

#include <cstdint>
#include <string>

#include "game/tile_grid.hpp"
#include "runtime/random_generator.hpp"

namespace cavedart {

// The character that enters the playfield's row `row` this frame. On row 1 it first moves `wallDepth`
// one random step (-1, 0 or +1), clamped to 1..18; every row then reads the grid at that depth.
std::string nextColumnChar(const std::int16_t& row, std::int16_t& wallDepth, const TileGrid& grid,
                           RandomGenerator& random);

}  // namespace cavedart
