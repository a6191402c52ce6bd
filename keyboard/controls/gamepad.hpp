#pragma once

#include <bitset>
#include <cstddef>
#include <optional>

#include "keyboard/controls/controls.hpp"

namespace cavedart::platform {

// The buttons of a gamepad that play, by where they sit: the right cluster by compass point (A, B, X,
// Y on most pads) and the d-pad.
enum class PadButton : std::uint8_t {
  south,
  east,
  west,
  north,
  dpadUp,
  dpadDown,
  dpadLeft,
  dpadRight,
  start
};
inline constexpr std::size_t padButtonCount = static_cast<std::size_t>(PadButton::start) + 1;

// What a pad holds now: its buttons that are down, and its left stick (-1 left or up .. +1 right or
// down on each axis).
struct PadReading {
  std::bitset<padButtonCount> buttons;
  double stickX = 0;
  double stickY = 0;
  void press(PadButton button, bool down) { buttons.set(static_cast<std::size_t>(button), down); }
};

// The stick moved past half way from the middle counts, so that a stick at rest or drifting never steers.
inline constexpr double stickThreshold = 0.5;

// The controls a pad holds: the d-pad and the stick are the arrows, south Enter, east Escape, north "y",
// west "n" and Start the Pause key.
ControlSet padControls(const PadReading& reading);

// The button at this index of a browser's "standard" gamepad layout; none for the ones that do not play.
std::optional<PadButton> standardPadButton(int index);

}  // namespace cavedart::platform
