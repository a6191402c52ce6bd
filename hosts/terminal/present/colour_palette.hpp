#pragma once

#include "pc_text/vga_palette.hpp"

namespace cavedart::platform::terminal {

// The ANSI colour 0..15 of a PC colour: the bright bit stays, red and blue change places.
constexpr int ansiColourOf(int pcColour) {
  int low = pcColour & 7;
  return (pcColour & 8) | ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
}

// The entry 16..255 (the 6 × 6 × 6 cube, then 24 greys) nearest to a PC colour's VGA RGB; entries 0..15 are
// left out, as every terminal theme paints them its own way.
int palette256Of(int pcColour);

// Whether a background reads as light on a black-and-white display: lighter than the dark grey.
bool isLightBackground(int pcColour);

}  // namespace cavedart::platform::terminal
