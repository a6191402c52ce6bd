#pragma once

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"

namespace cavedart {

// Shows the crashed frame on page 1 and asks whether to play again: the answer "n" ends the program,
// any other answer returns with nothing reset.
void gameOver(TextScreen& screen, Keyboard& keyboard);

}  // namespace cavedart
