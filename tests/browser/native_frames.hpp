#pragma once

#include <vector>

#include "platform/display.hpp"

namespace cavedart::browser_tests {

// The page as the game shows it after each of its first frames, played natively with no key pressed.
struct ShownPage {
  std::vector<platform::Cell> cells;
  platform::DisplayFrame frame;  // its cells are `cells`
};

// Entry n is the page after n frames (entry 0: before the first), for n up to `frames`.
std::vector<ShownPage> nativeFirstFrames(int frames);

}  // namespace cavedart::browser_tests
