/*
 * Runs the game frame by frame, each one waiting for a non-zero scan code. A frame moves the ship,
 * shifts the cave one column left, draws both on page 1 and copies that page to page 0. The drawn
 * screen doubles as the collision map: the cells in front of the ship are read back from it, so
 * the cave must be drawn before the test.
 */
#include "game/flight_loop.hpp"

#include <string_view>

#include "game/cave_column.hpp"
#include "game/game_over.hpp"
#include "runtime/program_end.hpp"

namespace cavedart {
namespace {

constexpr std::uint8_t escapeMake = 0x01;
constexpr std::uint8_t upMake = 0x48;
constexpr std::uint8_t downMake = 0x50;
constexpr std::uint8_t rightMake = 0x4D;
constexpr std::uint8_t leftMake = 0x4B;

// The ship reaches one row up and down and one column left, and the hit test looks two columns
// right, so these limits keep every cell used within 1..40.
constexpr std::int16_t topmostRow = 2;
constexpr std::int16_t bottommostRow = 39;
constexpr std::int16_t leftmostCol = 2;
constexpr std::int16_t rightmostCol = 38;

constexpr std::int16_t lightRed = 12;
constexpr std::int16_t lightGreen = 10;
constexpr std::int16_t yellow = 14;
constexpr std::int16_t black = 0;
constexpr std::int16_t magenta = 5;
constexpr std::int16_t space = 32;

constexpr std::string_view spaces40 = "                                        ";
static_assert(spaces40.size() == 40);

}  // namespace

FlightLoop::FlightLoop(Machine& machine)
    : screen_(machine.screen()), keyboard_(machine.keyboard()), random_(machine.random()) {}

void FlightLoop::startUp() {
  screen_.setTextMode(0);
  screen_.setSize(40, 43);
  screen_.setTextMode(0, omitted, 1, 0);
  shipCol_ = 20;
  shipRow_ = 20;
  for (FixedLengthString<40>& row : playfield_) row = spaces40;
  loadTileGrid(tileGrid_);
}

bool FlightLoop::runFrame() {
  do {
    scanCode_ = keyboard_.sampleScanCode();
  } while (scanCode_ == 0);
  // The keys that piled up during the frame are thrown away
  while (!keyboard_.readKey().empty()) {
  }
  steer();
  screen_.setColor(lightGreen, black);
  drawCave();
  drawShip(lightRed, yellow, black);
  if (hitsCave()) {
    drawShip(yellow, yellow, magenta);
    gameOver(screen_, keyboard_);
  }
  screen_.copyPage(1, 0);
  // Escape is tested last, so its frame is still drawn and copied.
  return scanCode_ != escapeMake;
}

void FlightLoop::steer() {
  switch (scanCode_) {
    case upMake:
      if (--shipRow_ < topmostRow) shipRow_ = topmostRow;
      break;
    case downMake:
      if (++shipRow_ > bottommostRow) shipRow_ = bottommostRow;
      break;
    case rightMake:
      if (++shipCol_ > rightmostCol) shipCol_ = rightmostCol;
      break;
    case leftMake:
      if (--shipCol_ < leftmostCol) shipCol_ = leftmostCol;
      break;
    default:
      break;
  }
}

void FlightLoop::drawCave() {
  for (row_ = 1; row_ <= 40; ++row_) {
    newChar_ = nextColumnChar(row_, wallDepth_, tileGrid_, random_);
    FixedLengthString<40>& row = playfield_[row_ - 1];
    // The source overlaps its destination, which a front-to-back copy to a lower address allows:
    // bytes 2..40 move to 1..39 and the new character lands in 40.
    row.assign(row.view().substr(1), newChar_);
    screen_.locate(row_, 1, 0);
    // Rewriting the full width also erases the ship of the frame before.
    screen_.printLine(row.view());
  }
}

void FlightLoop::drawShip(std::int16_t wingColor, std::int16_t noseColor, std::int16_t background) {
  screen_.setColor(wingColor, background);
  screen_.locate(shipRow_ - 1, shipCol_ - 1);
  screen_.printLine(">-");
  screen_.setColor(noseColor, background);
  screen_.locate(shipRow_, shipCol_);
  screen_.printLine(">>");
  screen_.setColor(wingColor, background);
  screen_.locate(shipRow_ + 1, shipCol_ - 1);
  screen_.printLine(">-");
}

bool FlightLoop::hitsCave() {
  // The nose fills shipCol_ and shipCol_ + 1, the wings shipCol_ - 1 and shipCol_, so each probe
  // is the first cell right of its part.
  const std::int16_t ahead = screen_.readCell(shipRow_, shipCol_ + 2, 0);
  const std::int16_t aheadBelow = screen_.readCell(shipRow_ + 1, shipCol_ + 1, 0);
  const std::int16_t aheadAbove = screen_.readCell(shipRow_ - 1, shipCol_ + 1, 0);
  return ahead != space || aheadBelow != space || aheadAbove != space;
}

void flightLoop(Machine& machine) {
  FlightLoop loop(machine);
  loop.startUp();
  while (loop.runFrame()) {
  }
  endProgram();
}

}  // namespace cavedart
