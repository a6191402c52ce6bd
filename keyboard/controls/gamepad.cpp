/*
 * Reduces one reading of a gamepad to the set of controls it holds, and finds the playing button
 * for a standard layout index; both go through tables that must stay in PadButton's order.
 */
#include "keyboard/controls/gamepad.hpp"

#include <array>

namespace cavedart::platform {
namespace {

// In the order of PadButton.
constexpr std::array<Control, padButtonCount> controlOfButton = {
    Control::enter, Control::escape, Control::no,    Control::yes,  Control::up,
    Control::down,  Control::left,   Control::right, Control::pause};

// The standard layout's indices in the order of PadButton: 0..3 the right cluster, 12..15 the d-pad,
// 9 Start.
constexpr std::array<int, padButtonCount> standardIndices = {0, 1, 2, 3, 12, 13, 14, 15, 9};

}  // namespace

ControlSet padControls(const PadReading& reading) {
  ControlSet held;
  for (std::size_t button = 0; button < padButtonCount; ++button) {
    if (reading.buttons.test(button)) held |= controlSetOf(controlOfButton[button]);
  }
  // The stick adds to the same set as the d-pad, so up on both is held once. The bounds are
  // strict: 0.5 gives nothing, while 0.7 on both axes gives down and right together.
  if (reading.stickY < -stickThreshold) held |= controlSetOf(Control::up);
  if (reading.stickY > stickThreshold) held |= controlSetOf(Control::down);
  if (reading.stickX < -stickThreshold) held |= controlSetOf(Control::left);
  if (reading.stickX > stickThreshold) held |= controlSetOf(Control::right);
  return held;
}

std::optional<PadButton> standardPadButton(int index) {
  for (std::size_t button = 0; button < padButtonCount; ++button) {
    if (standardIndices[button] == index) return static_cast<PadButton>(button);
  }
  return std::nullopt;
}

}  // namespace cavedart::platform
