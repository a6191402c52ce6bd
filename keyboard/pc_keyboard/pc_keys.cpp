/*
 * Describes each key of a US PC keyboard in one table row: its make code and the key events it
 * gives plain, with Shift, with Ctrl and with Alt. The send functions turn a row's make code into
 * scan bytes, and keyStrokeOf picks the event for the modifiers held. The reverse table, from
 * 7-bit codes to key and modifiers, is built from the same rows at compile time, so that both
 * directions agree on what a key types. Nothing here keeps state between calls; a caller sends
 * bytes and key events to the sink itself, except for Ctrl+Break, where the order of the two is
 * fixed here.
 */
#include "keyboard/pc_keyboard/pc_keys.hpp"

#include <array>

namespace cavedart::platform {
namespace {

using Stroke = std::optional<KeyStroke>;

constexpr std::uint8_t extendedPrefix = 0xE0;
constexpr std::uint8_t breakBit = 0x80;
// The second half repeats the first with the break bit set on its codes: 0x1D becomes 0x9D and
// 0x45 becomes 0xC5.
constexpr std::array<std::uint8_t, 6> pauseBytes = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

// A key that produces character c, reported with scan code s.
constexpr Stroke chr(int c, std::uint8_t s) {
  return KeyStroke{static_cast<std::uint8_t>(c), s, true};
}
// A key without a character, reported by its extended scan code.
constexpr Stroke ext(std::uint8_t s) {
  // Character 0 tells the program to look at the scan code instead.
  return KeyStroke{0, s, true};
}
// A grey key: the enhanced service reports 0xE0 in place of 0.
constexpr Stroke grey(std::uint8_t s) {
  return KeyStroke{0xE0, s, true};
}
// This combination gives no key event, though the key's scan bytes are still sent.
constexpr Stroke none = std::nullopt;

// Which lock inverts Shift for this key.
enum class Lock : std::uint8_t { noLock, caps, num };

// The four strokes are complete answers: an empty one means no event, not a fall back to another
// column.
struct KeyRow {
  Key key;
  MakeCode make;
  Lock lock;
  Stroke normal, shifted, withCtrl, withAlt;
};

constexpr MakeCode plain(std::uint8_t code) {
  return {code, false};
}
// The flag tells apart keys that share a code: Enter and the keypad's Enter are both 0x1C, but
// only the second is sent after 0xE0.
constexpr MakeCode e0(std::uint8_t code) {
  return {code, true};
}

// The character must be a lower-case ASCII letter for the offsets to hold: 'a' is 0x61, so Shift
// gives 0x41, 'A', and Ctrl gives 0x01.
constexpr KeyRow letter(Key key, char c, std::uint8_t make) {
  return {key, plain(make), Lock::caps, chr(c, make), chr(c - 0x20, make), chr(c - 0x60, make), ext(make)};
}
// The Ctrl and Alt events are given for each key, since they follow no common rule: Ctrl with 6
// gives character 30, with 5 nothing.
constexpr KeyRow symbol(Key key, char c, char shifted, std::uint8_t make, Stroke withCtrl, Stroke withAlt) {
  return {key, plain(make), Lock::noLock, chr(c, make), chr(shifted, make), withCtrl, withAlt};
}
constexpr KeyRow modifierKey(Key key, MakeCode make) {
  return {key, make, Lock::noLock, none, none, none, none};
}
// The make code is separate from the reported ones because they can differ: F11 sends 0x57 but is
// reported as 0x85.
constexpr KeyRow functionKey(Key key, std::uint8_t make, std::uint8_t normal, std::uint8_t shifted,
                             std::uint8_t withCtrl, std::uint8_t withAlt) {
  return {key, plain(make), Lock::noLock, ext(normal), ext(shifted), ext(withCtrl), ext(withAlt)};
}
// A keypad key: its cursor function, or with Num Lock (or Shift) its digit.
constexpr KeyRow keypad(Key key, std::uint8_t make, char digit, std::uint8_t withCtrl) {
  // Alt has no event here, so keyStrokeOf returns none for Alt with these keys.
  return {key, plain(make), Lock::num, ext(make), chr(digit, make), ext(withCtrl), none};
}
// Shift changes nothing for these keys, and with Alt the character is 0 instead of 0xE0.
constexpr KeyRow greyKey(Key key, std::uint8_t make, std::uint8_t withCtrl, std::uint8_t withAlt) {
  return {key, e0(make), Lock::noLock, grey(make), grey(make), grey(withCtrl), ext(withAlt)};
}

// The value of Key is the index into this table, so a key added to the enumeration needs its row
// at the same place.
constexpr std::array<KeyRow, keyCount> keyRows = {{
    {Key::escape, plain(0x01), Lock::noLock, chr(27, 0x01), chr(27, 0x01), chr(27, 0x01), ext(0x01)},
    symbol(Key::digit1, '1', '!', 0x02, none, ext(0x78)),
    symbol(Key::digit2, '2', '@', 0x03, ext(0x03), ext(0x79)),
    symbol(Key::digit3, '3', '#', 0x04, none, ext(0x7A)),
    symbol(Key::digit4, '4', '$', 0x05, none, ext(0x7B)),
    symbol(Key::digit5, '5', '%', 0x06, none, ext(0x7C)),
    symbol(Key::digit6, '6', '^', 0x07, chr(30, 0x07), ext(0x7D)),
    symbol(Key::digit7, '7', '&', 0x08, none, ext(0x7E)),
    symbol(Key::digit8, '8', '*', 0x09, none, ext(0x7F)),
    symbol(Key::digit9, '9', '(', 0x0A, none, ext(0x80)),
    symbol(Key::digit0, '0', ')', 0x0B, none, ext(0x81)),
    symbol(Key::minus, '-', '_', 0x0C, chr(31, 0x0C), ext(0x82)),
    symbol(Key::equals, '=', '+', 0x0D, none, ext(0x83)),
    {Key::backspace, plain(0x0E), Lock::noLock, chr(8, 0x0E), chr(8, 0x0E), chr(127, 0x0E), ext(0x0E)},
    {Key::tab, plain(0x0F), Lock::noLock, chr(9, 0x0F), ext(0x0F), ext(0x94), ext(0xA5)},
    letter(Key::q, 'q', 0x10),
    letter(Key::w, 'w', 0x11),
    letter(Key::e, 'e', 0x12),
    letter(Key::r, 'r', 0x13),
    letter(Key::t, 't', 0x14),
    letter(Key::y, 'y', 0x15),
    letter(Key::u, 'u', 0x16),
    letter(Key::i, 'i', 0x17),
    letter(Key::o, 'o', 0x18),
    letter(Key::p, 'p', 0x19),
    symbol(Key::leftBracket, '[', '{', 0x1A, chr(27, 0x1A), ext(0x1A)),
    symbol(Key::rightBracket, ']', '}', 0x1B, chr(29, 0x1B), ext(0x1B)),
    {Key::enter, plain(0x1C), Lock::noLock, chr(13, 0x1C), chr(13, 0x1C), chr(10, 0x1C), ext(0x1C)},
    modifierKey(Key::leftCtrl, plain(0x1D)),
    letter(Key::a, 'a', 0x1E),
    letter(Key::s, 's', 0x1F),
    letter(Key::d, 'd', 0x20),
    letter(Key::f, 'f', 0x21),
    letter(Key::g, 'g', 0x22),
    letter(Key::h, 'h', 0x23),
    letter(Key::j, 'j', 0x24),
    letter(Key::k, 'k', 0x25),
    letter(Key::l, 'l', 0x26),
    symbol(Key::semicolon, ';', ':', 0x27, none, ext(0x27)),
    symbol(Key::apostrophe, '\'', '"', 0x28, none, ext(0x28)),
    symbol(Key::grave, '`', '~', 0x29, none, ext(0x29)),
    modifierKey(Key::leftShift, plain(0x2A)),
    symbol(Key::backslash, '\\', '|', 0x2B, chr(28, 0x2B), ext(0x2B)),
    letter(Key::z, 'z', 0x2C),
    letter(Key::x, 'x', 0x2D),
    letter(Key::c, 'c', 0x2E),
    letter(Key::v, 'v', 0x2F),
    letter(Key::b, 'b', 0x30),
    letter(Key::n, 'n', 0x31),
    letter(Key::m, 'm', 0x32),
    symbol(Key::comma, ',', '<', 0x33, none, ext(0x33)),
    symbol(Key::period, '.', '>', 0x34, none, ext(0x34)),
    symbol(Key::slash, '/', '?', 0x35, none, ext(0x35)),
    modifierKey(Key::rightShift, plain(0x36)),
    symbol(Key::keypadMultiply, '*', '*', 0x37, ext(0x96), ext(0x37)),
    modifierKey(Key::leftAlt, plain(0x38)),
    symbol(Key::space, ' ', ' ', 0x39, chr(' ', 0x39), chr(' ', 0x39)),
    modifierKey(Key::capsLock, plain(0x3A)),
    functionKey(Key::f1, 0x3B, 0x3B, 0x54, 0x5E, 0x68),
    functionKey(Key::f2, 0x3C, 0x3C, 0x55, 0x5F, 0x69),
    functionKey(Key::f3, 0x3D, 0x3D, 0x56, 0x60, 0x6A),
    functionKey(Key::f4, 0x3E, 0x3E, 0x57, 0x61, 0x6B),
    functionKey(Key::f5, 0x3F, 0x3F, 0x58, 0x62, 0x6C),
    functionKey(Key::f6, 0x40, 0x40, 0x59, 0x63, 0x6D),
    functionKey(Key::f7, 0x41, 0x41, 0x5A, 0x64, 0x6E),
    functionKey(Key::f8, 0x42, 0x42, 0x5B, 0x65, 0x6F),
    functionKey(Key::f9, 0x43, 0x43, 0x5C, 0x66, 0x70),
    functionKey(Key::f10, 0x44, 0x44, 0x5D, 0x67, 0x71),
    modifierKey(Key::numLock, plain(0x45)),
    modifierKey(Key::scrollLock, plain(0x46)),
    keypad(Key::keypad7, 0x47, '7', 0x77),
    keypad(Key::keypad8, 0x48, '8', 0x8D),
    keypad(Key::keypad9, 0x49, '9', 0x84),
    symbol(Key::keypadMinus, '-', '-', 0x4A, ext(0x8E), ext(0x4A)),
    keypad(Key::keypad4, 0x4B, '4', 0x73),
    keypad(Key::keypad5, 0x4C, '5', 0x8F),
    keypad(Key::keypad6, 0x4D, '6', 0x74),
    symbol(Key::keypadPlus, '+', '+', 0x4E, ext(0x90), ext(0x4E)),
    keypad(Key::keypad1, 0x4F, '1', 0x75),
    keypad(Key::keypad2, 0x50, '2', 0x91),
    keypad(Key::keypad3, 0x51, '3', 0x76),
    keypad(Key::keypad0, 0x52, '0', 0x92),
    keypad(Key::keypadPeriod, 0x53, '.', 0x93),
    functionKey(Key::f11, 0x57, 0x85, 0x87, 0x89, 0x8B),
    functionKey(Key::f12, 0x58, 0x86, 0x88, 0x8A, 0x8C),
    // the keypad's Enter and slash are reported with scan code 0xE0
    {Key::keypadEnter, e0(0x1C), Lock::noLock, chr(13, 0xE0), chr(13, 0xE0), chr(10, 0xE0), ext(0xA6)},
    modifierKey(Key::rightCtrl, e0(0x1D)),
    {Key::keypadDivide, e0(0x35), Lock::noLock, chr('/', 0xE0), chr('/', 0xE0), ext(0x95), ext(0xA4)},
    modifierKey(Key::rightAlt, e0(0x38)),
    greyKey(Key::home, 0x47, 0x77, 0x97),
    greyKey(Key::up, 0x48, 0x8D, 0x98),
    greyKey(Key::pageUp, 0x49, 0x84, 0x99),
    greyKey(Key::left, 0x4B, 0x73, 0x9B),
    greyKey(Key::right, 0x4D, 0x74, 0x9D),
    greyKey(Key::end, 0x4F, 0x75, 0x9F),
    greyKey(Key::down, 0x50, 0x91, 0xA0),
    greyKey(Key::pageDown, 0x51, 0x76, 0xA1),
    greyKey(Key::insert, 0x52, 0x92, 0xA2),
    greyKey(Key::deleteKey, 0x53, 0x93, 0xA3),
}};
static_assert(keyRows.size() == keyCount);
// The size alone would not show two rows swapped, which would give both keys each other's codes.
static_assert(
    [] {
      for (int index = 0; index < keyCount; ++index) {
        if (keyRows[index].key != static_cast<Key>(index)) return false;
      }
      return true;
    }(),
    "the rows follow the order of Key");

// The range relies on the order of Key: it takes in the keypad's minus and plus, which stand
// between the digits.
constexpr bool onKeypad(Key key) {
  return key == Key::keypadMultiply || (key >= Key::keypad7 && key <= Key::keypadPeriod) ||
         key == Key::keypadEnter || key == Key::keypadDivide;
}

// Claimed in order: every key's own character first, then the shifted ones, then the Ctrl codes, so
// that 8, 9, 13 and 27 belong to Backspace, Tab, Enter and Escape; text is typed off the keypad.
constexpr std::array<std::optional<KeyPress>, 128> asciiKeys = [] {
  std::array<std::optional<KeyPress>, 128> keys{};
  // The first claim wins. The bound is tested before the character is used as an index, which
  // keeps the grey keys' 0xE0 out of the 128 entries. Skipping the keypad gives '*' to Shift with
  // 8.
  auto claim = [&keys](const Stroke& stroke, Key key, Modifiers modifiers) {
    bool free = stroke && stroke->character != 0 && stroke->character < 128 && !keys[stroke->character];
    if (free && !onKeypad(key)) keys[stroke->character] = KeyPress{key, modifiers};
  };
  for (const KeyRow& row : keyRows) claim(row.normal, row.key, modifier::none);
  for (const KeyRow& row : keyRows) claim(row.shifted, row.key, modifier::shift);
  // Within a pass the order of the rows decides: 10 goes to Ctrl with Enter, whose row comes
  // before that of J.
  for (const KeyRow& row : keyRows) claim(row.withCtrl, row.key, modifier::ctrl);
  // The passes leave this entry empty, because claim refuses character 0.
  keys[0x00] = KeyPress{Key::digit2, modifier::ctrl};     // the NUL key
  // Replaces the Ctrl with Backspace that the third pass claimed for 127.
  keys[0x7F] = KeyPress{Key::backspace, modifier::none};  // what terminals send for Backspace
  return keys;
}();
// A change to the rows that leaves a code without a key stops the build here, so keyOfAscii can
// promise a key for every code below 128.
static_assert(
    [] {
      for (const std::optional<KeyPress>& key : asciiKeys) {
        if (!key) return false;
      }
      return true;
    }(),
    "every 7-bit code has a key");

}  // namespace

// The key must be one of the enumeration's values, as it is used as an index unchecked.
MakeCode makeCodeOf(Key key) {
  return keyRows[static_cast<int>(key)].make;
}

// The prefix has to come directly before the code: the grey up arrow sends 0xE0 0x48, while 0x48
// alone is the keypad's 8.
void sendMake(KeyboardSink& sink, Key key) {
  MakeCode make = makeCodeOf(key);
  if (make.extended) sink.scanByte(extendedPrefix);
  sink.scanByte(make.code);
}

// The prefix is repeated on the break, so releasing the grey right arrow sends 0xE0 0xCD.
void sendBreak(KeyboardSink& sink, Key key) {
  MakeCode make = makeCodeOf(key);
  if (make.extended) sink.scanByte(extendedPrefix);
  sink.scanByte(make.code | breakBit);
}

// Both halves go out at once, so there is nothing to send when the key is let go. KeyboardPause
// acts on the third byte, 0x45; the second half ends in 0xC5, so one call counts as one press.
void sendPause(KeyboardSink& sink) {
  for (std::uint8_t byte : pauseBytes) sink.scanByte(byte);
}

void sendCtrlBreak(KeyboardSink& sink) {
  // the key event comes with the make, as it does for every key
  sink.scanByte(extendedPrefix);
  sink.scanByte(0x46);
  // Must follow the make: if that make ends a pause, KeyboardPause is by then swallowing key
  // events and drops this one too.
  sink.keyStroke(KeyStroke{0, 0, true});
  sink.scanByte(extendedPrefix);
  sink.scanByte(0xC6);
}

std::optional<KeyStroke> keyStrokeOf(Key key, Modifiers modifiers) {
  // Alt before Ctrl before Shift, as the keyboard service decides
  const KeyRow& row = keyRows[static_cast<int>(key)];
  // Returned even when empty, so Ctrl or Shift held along with Alt never supplies an event in its
  // place.
  if (modifiers & modifier::alt) return row.withAlt;
  if (modifiers & modifier::ctrl) return row.withCtrl;
  bool shifted = (modifiers & modifier::shift) != 0;
  // The lock inverts Shift instead of adding to it: with Caps Lock on, A gives 'A' and Shift with
  // A gives 'a'. Num Lock does the same on the keypad, where 7 gives '7' and Shift with 7 the
  // cursor function.
  if (row.lock == Lock::caps && (modifiers & modifier::capsLock)) shifted = !shifted;
  if (row.lock == Lock::num && (modifiers & modifier::numLock)) shifted = !shifted;
  return shifted ? row.shifted : row.normal;
}

// Codes below 0x20, such as Enter's 13, do not count, nor does 0, which marks a key without a
// character. 0xE0 is left out because the grey keys carry it as a mark.
bool typesCharacter(const KeyStroke& stroke) {
  return stroke.character >= 0x20 && stroke.character != 0xE0;
}

KeyStroke characterStroke(std::uint8_t character, std::uint8_t scanCode) {
  // A grey key's event has 0xE0 in the character field and true in the last one; false here keeps
  // a typed character 0xE0 distinct from it.
  bool enhanced = character != 0xE0 && character != 0xF0;
  return KeyStroke{character, scanCode, enhanced};
}

std::optional<KeyPress> keyOfAscii(std::uint8_t code) {
  // Codes from 128 up have no entry, and this test also keeps the index inside the table.
  if (code >= asciiKeys.size()) return std::nullopt;
  return asciiKeys[code];
}

}  // namespace cavedart::platform
