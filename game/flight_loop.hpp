#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/machine.hpp"
#include "game/fixed_length_string.hpp"
#include "game/tile_grid.hpp"

namespace cavedart {

// The game: owns all game state for the whole run. Start-up once, then one frame after another.
class FlightLoop {
 public:
  explicit FlightLoop(Machine& machine);

  // The 40 x 43 screen drawn on page 1 and shown on page 0, the ship, the empty playfield, the grid.
  void startUp();
  // One frame; false once a frame whose sampled byte was Escape's make code has ended.
  bool runFrame();

  std::int16_t shipRow() const { return shipRow_; }
  std::int16_t shipCol() const { return shipCol_; }
  std::int16_t wallDepth() const { return wallDepth_; }

 private:
  void steer();
  void drawCave();
  void drawShip(std::int16_t wingColor, std::int16_t noseColor, std::int16_t background);
  bool hitsCave();

  TextScreen& screen_;
  Keyboard& keyboard_;
  RandomGenerator& random_;

  std::int16_t shipCol_ = 0;
  std::int16_t shipRow_ = 0;
  std::uint8_t scanCode_ = 0;
  std::int16_t wallDepth_ = 0;
  std::int16_t row_ = 0;
  std::array<FixedLengthString<40>, 40> playfield_{};  // row i at index i - 1
  std::string newChar_;
  TileGrid tileGrid_;
};

// The program's main routine: start-up, frames until Escape, then the normal end.
void flightLoop(Machine& machine);

}  // namespace cavedart
