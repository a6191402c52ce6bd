#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard_device.hpp"

namespace cavedart::platform {

// The keys of a PC keyboard, in the order of their scan-code-set-1 make codes; the grey keys, which
// send 0xE0 first, come last.
// clang-format off
enum class Key : std::uint8_t {
  escape, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0, minus, equals,
  backspace, tab, q, w, e, r, t, y, u, i, o, p, leftBracket, rightBracket, enter, leftCtrl,
  a, s, d, f, g, h, j, k, l, semicolon, apostrophe, grave, leftShift, backslash,
  z, x, c, v, b, n, m, comma, period, slash, rightShift, keypadMultiply, leftAlt, space, capsLock,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, numLock, scrollLock,
  keypad7, keypad8, keypad9, keypadMinus, keypad4, keypad5, keypad6, keypadPlus,
  keypad1, keypad2, keypad3, keypad0, keypadPeriod, f11, f12,
  keypadEnter, rightCtrl, keypadDivide, rightAlt,
  home, up, pageUp, left, right, end, down, pageDown, insert, deleteKey,
};
// clang-format on
inline constexpr int keyCount = static_cast<int>(Key::deleteKey) + 1;

// The modifier state of a key event, with the bits of the terminals' modifier parameter minus one.
using Modifiers = std::uint8_t;
namespace modifier {
inline constexpr Modifiers none = 0;
inline constexpr Modifiers shift = 1;
inline constexpr Modifiers alt = 2;
inline constexpr Modifiers ctrl = 4;
inline constexpr Modifiers capsLock = 64;
inline constexpr Modifiers numLock = 128;
inline constexpr Modifiers all = shift | alt | ctrl | capsLock | numLock;
}  // namespace modifier

struct KeyPress {
  Key key;
  Modifiers modifiers = modifier::none;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

struct MakeCode {
  std::uint8_t code;
  bool extended;  // sent after 0xE0, make and break alike
  friend bool operator==(const MakeCode&, const MakeCode&) = default;
};

MakeCode makeCodeOf(Key key);

// What the keyboard sends when the key goes down (and again at every repeat) and when it comes up: the
// make code, or the make code + 0x80, each after 0xE0 for the extended keys.
void sendMake(KeyboardSink& sink, Key key);
void sendBreak(KeyboardSink& sink, Key key);

// The two keys beside the table. Pause sends all six of its bytes at its press (0xE1 0x1D 0x45, then
// 0xE1 0x9D 0xC5) and nothing at its release; with Ctrl it is Break, which sends its make and break
// (0xE0 0x46 0xE0 0xC6) and the key event Ctrl-Break.
void sendPause(KeyboardSink& sink);
void sendCtrlBreak(KeyboardSink& sink);

// The (character, scan code) pair the enhanced keyboard service reports for the key with these
// modifiers; none where the PC reports nothing (Ctrl-1, a modifier key alone).
std::optional<KeyStroke> keyStrokeOf(Key key, Modifiers modifiers);

// Whether the key event gives a character that a keyboard layout's text may stand for: not a control
// code, an extended code or the grey keys' 0xE0.
bool typesCharacter(const KeyStroke& stroke);

// The key event of a character typed through a keyboard layout (a code page 437 code), with this scan
// code. A typed 0xE0 or 0xF0 is reported as the standard service reports it, so that it stays a character.
KeyStroke characterStroke(std::uint8_t character, std::uint8_t scanCode);

// The key, with Shift or Ctrl, that types this 7-bit code on a US keyboard; 127 and 8 are Backspace.
// None for codes 128 and up.
std::optional<KeyPress> keyOfAscii(std::uint8_t code);

}  // namespace cavedart::platform
