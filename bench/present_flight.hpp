#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/display.hpp"

namespace cavedart::bench {

// Frames that look like the game's: a 40 × 43 page whose cave of rock (▓, *) with its edge (≈) scrolls
// left one column a frame, walls that thicken and thin by a random walk, and a ship on a scripted
// course through the gap.
class PresentFlight {
 public:
  static constexpr int columns = 40;
  static constexpr int rows = 43;
  static constexpr int caveRows = 40;

  PresentFlight()
      : playfield_(static_cast<std::size_t>(columns) * caveRows, platform::Cell{' ', caveColour}) {}

  // The next frame's page, `columns` a row.
  const std::vector<platform::Cell>& next() {
    ++frame_;
    ceiling_ = std::clamp(ceiling_ + wallStep(), 1, 14);
    floor_ = std::clamp(floor_ + wallStep(), 1, 14);
    for (int row = 1; row <= caveRows; ++row) {
      platform::Cell* line = &playfield_[static_cast<std::size_t>(row - 1) * columns];
      std::rotate(line, line + 1, line + columns);
      line[columns - 1] = platform::Cell{caveCode(row), caveColour};
    }
    steer();
    page_.assign(static_cast<std::size_t>(columns) * rows, platform::Cell{});
    std::copy(playfield_.begin(), playfield_.end(), page_.begin());
    put(shipRow_ - 1, shipColumn_ - 1, ">-", 0x0C);
    put(shipRow_, shipColumn_, ">>", 0x0E);
    put(shipRow_ + 1, shipColumn_ - 1, ">-", 0x0C);
    return page_;
  }

 private:
  static constexpr std::uint8_t caveColour = 0x0A;

  // A wall moves in one frame of four
  int wallStep() {
    int draw = step_(random_);
    return (draw == 7) - (draw == 0);
  }

  std::uint8_t caveCode(int row) const {
    int depth = row <= caveRows / 2 ? row : caveRows + 1 - row;
    int wall = row <= caveRows / 2 ? ceiling_ : floor_;
    if (depth > wall) return ' ';
    if (depth == wall) return 0xF7;
    return (frame_ * 7 + row * 3) % 37 == 0 ? '*' : 0xB2;
  }

  // Toward the middle of the gap, one cell a frame, while the ship sways left and right.
  void steer() {
    int middle = (ceiling_ + 1 + caveRows - floor_) / 2;
    shipRow_ = std::clamp(shipRow_ + (middle > shipRow_) - (middle < shipRow_), 2, 39);
    int wanted = 20 + static_cast<int>(std::lround(8 * std::sin(frame_ / 40.0)));
    shipColumn_ = std::clamp(shipColumn_ + (wanted > shipColumn_) - (wanted < shipColumn_), 2, 38);
  }

  void put(int row, int column, const char* text, std::uint8_t attribute) {
    for (; *text != 0; ++text, ++column) {
      page_[static_cast<std::size_t>(row - 1) * columns + column - 1] =
          platform::Cell{static_cast<std::uint8_t>(*text), attribute};
    }
  }

  std::minstd_rand random_;
  std::uniform_int_distribution<int> step_{0, 7};
  std::vector<platform::Cell> playfield_;
  std::vector<platform::Cell> page_;
  int frame_ = 0;
  int ceiling_ = 1;
  int floor_ = 1;
  int shipRow_ = 20;
  int shipColumn_ = 20;
};

inline constexpr int flightFrames = 2000;

// The first flightFrames frames of that flight, made once.
inline const std::vector<std::vector<platform::Cell>>& flight() {
  static const std::vector<std::vector<platform::Cell>> frames = [] {
    std::vector<std::vector<platform::Cell>> all;
    PresentFlight course;
    for (int frame = 0; frame < flightFrames; ++frame) all.push_back(course.next());
    return all;
  }();
  return frames;
}

// How many cells of the flight differ from the frame before, on average.
inline double cellsChangedPerFrame() {
  const auto& frames = flight();
  long changed = 0;
  for (std::size_t frame = 1; frame < frames.size(); ++frame) {
    for (std::size_t cell = 0; cell < frames[frame].size(); ++cell)
      changed += frames[frame][cell] != frames[frame - 1][cell];
  }
  return static_cast<double>(changed) / static_cast<double>(frames.size() - 1);
}

}  // namespace cavedart::bench
