#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "keyboard/physical_keys/physical_keyboard.hpp"

namespace cavedart::platform {

// The keys a player without a keyboard has: on-screen buttons and gamepads press these.
enum class Control : std::uint8_t { up, down, left, right, escape, enter, yes, no, pause };
inline constexpr std::size_t controlCount = static_cast<std::size_t>(Control::pause) + 1;

// The controls one finger, pointer or pad holds at once, a bit per Control in its order.
using ControlSet = std::bitset<controlCount>;

inline ControlSet controlSetOf(Control control) {
  return ControlSet().set(static_cast<std::size_t>(control));
}

// The physical key a control stands for, with the character it types ("y" and "n"), as the keyboard's
// own key would give it.
PhysicalKeyEvent keyEventOf(Control control, KeyAction action);

// The physical key that types this character, for text a phone's own keyboard typed: the US key for
// what it types (with or without Shift: the character itself goes with it), else the 102-key board's
// extra key, which types only the text it is given. Control codes have none.
std::optional<PhysicalKeyEvent> keyTyping(char32_t character);

}  // namespace cavedart::platform
