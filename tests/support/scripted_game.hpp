#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "hosts/scripted/scripted_platform.hpp"

// Scripts for the keyboard of a game on the scripted platform, a step a frame.
namespace cavedart::tests {

using Step = platform::ScriptedKeyboard::Step;

inline constexpr std::uint8_t downMake = 0x50;

// A frame whose sample takes this scan byte.
inline Step press(std::uint8_t byte) {
  return Step{{byte}, {}};
}

// The typed answer and Enter, as the next steps of the script.
inline void scriptAnswer(platform::ScriptedKeyboard& keyboard, std::string_view text) {
  for (char c : text) keyboard.addCharacter(static_cast<std::uint8_t>(c));
  keyboard.addCharacter('\r', 0x1C);
}

// Down held from the start: the ship reaches row 39 in frame 19, and in frame 20, whose sample takes
// `frame20`, the floor's edge reaches the cell ahead of its lower wing: it crashes.
inline void scriptDescentToTheFloor(platform::ScriptedKeyboard& keyboard, Step frame20 = {}) {
  keyboard.addStep(press(downMake));
  for (int frame = 2; frame <= 19; ++frame) keyboard.addStep({});
  keyboard.addStep(std::move(frame20));
}

}  // namespace cavedart::tests
