/*
 * Supplies the character a playfield row takes in; row 1 moves the wall depth the other rows
 * share, so it must be asked for first.
 */
#include "game/cave_column.hpp"

#include "runtime/floating_point_faults.hpp"
#include "runtime/numeric_conversion.hpp"

namespace cavedart {
namespace {

constexpr float three = 3.0f;
constexpr float minusOne = -1.0f;
constexpr std::int16_t shallowest = 1;
constexpr std::int16_t deepest = 18;

void stepWallDepth(std::int16_t& wallDepth, RandomGenerator& random) {
  clearFloatingPointFaults();
  const float x = random.nextRandom();
  // A draw of 0.9 gives 2.7, floored to 2: step +1.
  const Extended step = floorFloat(Extended{x} * three) + minusOne;
  wallDepth = floatToInt(intToFloat(wallDepth) + step);
  reportFloatingPointFaults();
  // Lifts a starting 0 to a real column; depth 18 still leaves 40 - 2 * 18 = 4 open rows.
  if (wallDepth < shallowest) wallDepth = shallowest;
  if (wallDepth > deepest) wallDepth = deepest;
}

}  // namespace

std::string nextColumnChar(const std::int16_t& row, std::int16_t& wallDepth, const TileGrid& grid,
                           RandomGenerator& random) {
  if (row == 1) stepWallDepth(wallDepth, random);
  return std::string(1, static_cast<char>(grid(wallDepth, row)));
}

}  // namespace cavedart
