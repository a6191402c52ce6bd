/*
 * Maps PC colours to the 256-colour palette and tells light backgrounds from dark ones. The
 * nearest entries are worked out at compile time, so a call is only a table lookup.
 */
#include "hosts/terminal/present/colour_palette.hpp"

namespace cavedart::platform::terminal {
namespace {

constexpr std::array<int, 6> cubeLevels = {0, 95, 135, 175, 215, 255};

constexpr Rgb rgbOf(int index) {
  if (index >= 232) {
    auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
  }
  // The index must be 16 or more. Entry 196 gives 180, whose base-6 digits 5, 0, 0 select the
  // levels 255, 0, 0.
  int cube = index - 16;
  return Rgb{static_cast<std::uint8_t>(cubeLevels[cube / 36]),
             static_cast<std::uint8_t>(cubeLevels[cube / 6 % 6]),
             static_cast<std::uint8_t>(cubeLevels[cube % 6])};
}

constexpr int distanceSquared(Rgb a, Rgb b) {
  int red = a.red - b.red;
  int green = a.green - b.green;
  int blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

constexpr std::array<int, 16> makeNearest() {
  std::array<int, 16> nearest{};
  for (int colour = 0; colour < 16; ++colour) {
    int best = 16;
    for (int index = 17; index < 256; ++index) {
      // The strict comparison keeps the lowest index on a tie, so a cube entry wins over an equal
      // grey.
      if (distanceSquared(rgbOf(index), vgaPalette[colour]) <
          distanceSquared(rgbOf(best), vgaPalette[colour])) {
        best = index;
      }
    }
    nearest[colour] = best;
  }
  return nearest;
}

constexpr std::array<int, 16> nearest256 = makeNearest();

// Luma by the usual television weights, scaled by 1000.
constexpr int lumaOf(Rgb colour) {
  return 299 * colour.red + 587 * colour.green + 114 * colour.blue;
}

}  // namespace

int palette256Of(int pcColour) {
  return nearest256[pcColour & 15];
}

bool isLightBackground(int pcColour) {
  // The dark grey itself, colour 8, does not count as light.
  return lumaOf(vgaPalette[pcColour & 15]) > lumaOf(vgaPalette[8]);
}

}  // namespace cavedart::platform::terminal
