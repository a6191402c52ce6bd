#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "keyboard/pc_keyboard/pc_keys.hpp"

namespace cavedart::platform {

// USB HID usages of the keyboard page (SDL's scancodes are these numbers), for the keys that are not
// in the PC key table but that the translation needs by name.
namespace usage {
inline constexpr std::uint16_t printScreen = 0x46;
inline constexpr std::uint16_t scrollLock = 0x47;
inline constexpr std::uint16_t pause = 0x48;
// The 102-key board's extra key beside left Shift (< > on many European layouts): set-1 0x56, a key the
// PC's own table has no character for, so only the layout's text types with it.
inline constexpr std::uint16_t nonUsBackslash = 0x64;
}  // namespace usage

// The PC key at a USB HID keyboard usage; none for a usage the PC keyboard has no key for, and for the
// three above, which send codes of their own.
std::optional<Key> keyOfUsage(std::uint16_t usage);

// The usage of a PC key: the US board's where two boards' keys send the same.
std::uint16_t usageOfKey(Key key);

// The usage of the physical key a browser names in KeyboardEvent.code ("KeyA", "ArrowUp", "Numpad7",
// "Pause", ...); none for a name it does not know.
std::optional<std::uint16_t> usageOfKeyCode(std::string_view code);

}  // namespace cavedart::platform
