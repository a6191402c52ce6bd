#pragma once

#include <string>

#include "tests/e2e/window_game.hpp"
#include "tests/e2e/window_view.hpp"
#include "tests/e2e/x_display.hpp"

namespace cavedart::e2e {

inline constexpr std::uint8_t brightWhiteOnBlack = 0x0F;
inline constexpr CellPosition gameOverAt{20, 15};
inline constexpr CellPosition promptAt{22, 12};
inline constexpr int shipColumn = 20;

// One run of the game in its window on a display of its own, with the steps the scenarios share.
struct WindowSession {
  explicit WindowSession(WindowLaunch launch = {}) : display(1920, 1080), game(display, launch) {}

  // The window is up and the first frames are in: the cave's edge at the right, top and bottom, and the ship.
  bool flying() {
    return game.findWindow() && game.waitForPicture([](const Screenshot& shot) {
      WindowView view(shot);
      return view.cellShows({1, 40}, vga::lightGreen) && view.cellShows({40, 40}, vga::lightGreen) &&
             view.rowShowing(shipColumn, vga::yellow);
    });
  }

  static bool atPrompt(const Screenshot& shot) {
    return WindowView(shot).showsText(promptAt, "Play again?(y/n)", brightWhiteOnBlack);
  }

  // Holds the up arrow until the ship has hit the ceiling and the prompt shows.
  std::optional<Screenshot> crashIntoCeiling() {
    game.keys({"keydown", "Up"});
    std::optional<Screenshot> shot = game.waitForPicture(atPrompt);
    game.keys({"keyup", "Up"});
    return shot;
  }

  VirtualDisplay display;
  WindowGame game;
};

inline WindowLaunch launchWith(std::vector<std::string> arguments) {
  WindowLaunch launch;
  launch.arguments = std::move(arguments);
  return launch;
}

}  // namespace cavedart::e2e
