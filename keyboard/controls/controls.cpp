/*
 * Turns an on-screen control or a typed character into a physical key event: a USB HID usage, an
 * action and the text that goes with it.
 */
#include "keyboard/controls/controls.hpp"

#include <array>

#include "keyboard/physical_keys/usb_hid_keys.hpp"

namespace cavedart::platform {
namespace {

struct ControlKey {
  std::uint16_t usage;
  char32_t text;
};

// In the order of Control: the grey arrows, Escape, Enter, Y, N and Pause.
constexpr std::array<ControlKey, controlCount> controlKeys = {{
    {0x52, 0},
    {0x51, 0},
    {0x50, 0},
    {0x4F, 0},
    {0x29, 0},
    {0x28, 0},
    {0x1C, 'y'},
    {0x11, 'n'},
    {0x48, 0},
}};

}  // namespace

PhysicalKeyEvent keyEventOf(Control control, KeyAction action) {
  const ControlKey& key = controlKeys[static_cast<std::size_t>(control)];
  // The text goes with press and repeat alone: yes gives 'y' on both, and 0 on its release.
  return PhysicalKeyEvent{key.usage, action, action == KeyAction::release ? 0 : key.text};
}

std::optional<PhysicalKeyEvent> keyTyping(char32_t character) {
  if (character < 0x20 || character == 0x7F) return std::nullopt;
  if (character < 0x80) {
    if (std::optional<KeyPress> press = keyOfAscii(static_cast<std::uint8_t>(character))) {
      return PhysicalKeyEvent{usageOfKey(press->key), KeyAction::press, character};
    }
  }
  // A character such as 0xE9 has no 7-bit code, so this key carries it in the event's text.
  return PhysicalKeyEvent{usage::nonUsBackslash, KeyAction::press, character};
}

}  // namespace cavedart::platform
