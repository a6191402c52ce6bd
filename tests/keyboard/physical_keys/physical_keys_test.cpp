/*
 * Checks how USB HID usages connect to the PC's keys and to the key codes browsers report. The
 * first test taps each usage on a real PhysicalKeyboard and compares the bytes, so it covers the
 * path from usage to sink and not just a table. The second goes from each key to its usage and
 * back, and the third turns browser code strings into usages. All three share one numbering, so a
 * usage that moves in one table has to move in the others.
 */
#include "keyboard/physical_keys/usb_hid_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "keyboard/physical_keys/physical_keyboard.hpp"
#include "tests/support/key_sink_recorder.hpp"

namespace cavedart::platform {
namespace {

// The bytes a key sends when it is pressed and released.
std::vector<std::uint8_t> tapBytes(std::uint16_t usage) {
  // A new keyboard for each tap, so no held key or modifier from an earlier usage can change the
  // bytes.
  KeySinkRecorder recorder;
  PhysicalKeyboard keyboard(recorder);
  // The text is left out and the strokes are ignored, since the scan bytes do not depend on
  // either.
  keyboard.handle({usage, KeyAction::press});
  keyboard.handle({usage, KeyAction::release});
  return recorder.scanBytes;
}

// An empty list means that the key sends nothing, neither at the press nor at the release. Usages
// 0x31 and 0x32 share the code 0x2B, so two usages can lead to one PC key. Usage 0x104 guards
// against cutting the number to eight bits: that would leave 0x04, the A key, and send 0x1E 0x9E.
TEST(UsbHidKeys, UsagesSendTheirSetOneCodes) {
  struct Case {
    const char* name;
    std::uint16_t usage;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"A", 0x04, {0x1E, 0x9E}},
      {"Z", 0x1D, {0x2C, 0xAC}},
      {"1", 0x1E, {0x02, 0x82}},
      {"0", 0x27, {0x0B, 0x8B}},
      {"Enter", 0x28, {0x1C, 0x9C}},
      {"Escape", 0x29, {0x01, 0x81}},
      {"Space", 0x2C, {0x39, 0xB9}},
      {"backslash", 0x31, {0x2B, 0xAB}},
      {"the ISO key beside Enter", 0x32, {0x2B, 0xAB}},
      {"grave", 0x35, {0x29, 0xA9}},
      {"slash", 0x38, {0x35, 0xB5}},
      {"F10", 0x43, {0x44, 0xC4}},
      {"F11", 0x44, {0x57, 0xD7}},
      {"F12", 0x45, {0x58, 0xD8}},
      {"Scroll Lock", 0x47, {0x46, 0xC6}},
      {"grey Insert", 0x49, {0xE0, 0x52, 0xE0, 0xD2}},
      {"grey Home", 0x4A, {0xE0, 0x47, 0xE0, 0xC7}},
      {"grey PgUp", 0x4B, {0xE0, 0x49, 0xE0, 0xC9}},
      {"grey Delete", 0x4C, {0xE0, 0x53, 0xE0, 0xD3}},
      {"grey End", 0x4D, {0xE0, 0x4F, 0xE0, 0xCF}},
      {"grey PgDn", 0x4E, {0xE0, 0x51, 0xE0, 0xD1}},
      {"grey right", 0x4F, {0xE0, 0x4D, 0xE0, 0xCD}},
      {"grey left", 0x50, {0xE0, 0x4B, 0xE0, 0xCB}},
      {"grey down", 0x51, {0xE0, 0x50, 0xE0, 0xD0}},
      {"grey up", 0x52, {0xE0, 0x48, 0xE0, 0xC8}},
      {"Num Lock", 0x53, {0x45, 0xC5}},
      {"keypad slash", 0x54, {0xE0, 0x35, 0xE0, 0xB5}},
      {"keypad star", 0x55, {0x37, 0xB7}},
      {"keypad minus", 0x56, {0x4A, 0xCA}},
      {"keypad plus", 0x57, {0x4E, 0xCE}},
      {"keypad Enter", 0x58, {0xE0, 0x1C, 0xE0, 0x9C}},
      {"keypad 1", 0x59, {0x4F, 0xCF}},
      {"keypad 5", 0x5D, {0x4C, 0xCC}},
      {"keypad 8", 0x60, {0x48, 0xC8}},
      {"keypad 9", 0x61, {0x49, 0xC9}},
      {"keypad 0", 0x62, {0x52, 0xD2}},
      {"keypad period", 0x63, {0x53, 0xD3}},
      {"the 102-key board's extra key", usage::nonUsBackslash, {0x56, 0xD6}},
      {"left Ctrl", 0xE0, {0x1D, 0x9D}},
      {"left Shift", 0xE1, {0x2A, 0xAA}},
      {"left Alt", 0xE2, {0x38, 0xB8}},
      {"right Ctrl", 0xE4, {0xE0, 0x1D, 0xE0, 0x9D}},
      {"right Shift", 0xE5, {0x36, 0xB6}},
      {"right Alt", 0xE6, {0xE0, 0x38, 0xE0, 0xB8}},
      {"Print Screen", usage::printScreen, {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA}},
      {"Pause, all at its press", usage::pause, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {"no usage", 0x00, {}},
      {"the application key", 0x65, {}},
      {"left GUI", 0xE3, {}},
      {"right GUI", 0xE7, {}},
      {"keypad equals", 0x67, {}},
      {"beyond the keyboard page", 0x104, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tapBytes(c.usage), c.bytes) << c.name;
}

// The check starts from the keys because the other direction is not one to one: a key that two
// usages reach can name only one of them.
TEST(UsbHidKeys, EveryKeysUsageLeadsBackToIt) {
  for (int index = 0; index < keyCount; ++index) {
    // Relies on the keys being numbered from 0 to keyCount - 1 without gaps.
    const auto key = static_cast<Key>(index);
    EXPECT_EQ(keyOfUsage(usageOfKey(key)), key) << "key " << index;
  }
  // The loop alone could pass with 0x32 here, because that usage sends the same code, so the
  // choice is fixed separately.
  EXPECT_EQ(usageOfKey(Key::backslash), 0x31) << "the US board's backslash, not the ISO key beside Enter";
}

// The codes name positions on the board and not the characters typed there. They must match
// exactly, so a different case or a trailing space finds nothing. Keys the PC lacks, such as
// MetaLeft and ContextMenu, have no usage here, in line with the GUI and application keys that
// send no bytes above. Zero follows nine in this numbering: Digit1 is 0x1E and Digit0 is 0x27, so
// a usage cannot be counted up from '0'.
TEST(UsbHidKeys, BrowserKeyCodesNameTheirUsages) {
  struct Case {
    const char* code;
    std::optional<std::uint16_t> usage;
  } cases[] = {
      {"KeyA", 0x04},
      {"KeyQ", 0x14},
      {"KeyZ", 0x1D},
      {"Digit1", 0x1E},
      {"Digit0", 0x27},
      {"Enter", 0x28},
      {"Escape", 0x29},
      {"Backspace", 0x2A},
      {"Tab", 0x2B},
      {"Space", 0x2C},
      {"Minus", 0x2D},
      {"Equal", 0x2E},
      {"BracketLeft", 0x2F},
      {"BracketRight", 0x30},
      {"Backslash", 0x31},
      {"Semicolon", 0x33},
      {"Quote", 0x34},
      {"Backquote", 0x35},
      {"Comma", 0x36},
      {"Period", 0x37},
      {"Slash", 0x38},
      {"CapsLock", 0x39},
      {"F1", 0x3A},
      {"F12", 0x45},
      {"PrintScreen", 0x46},
      {"ScrollLock", 0x47},
      {"Pause", 0x48},
      {"Insert", 0x49},
      {"Home", 0x4A},
      {"PageUp", 0x4B},
      {"Delete", 0x4C},
      {"End", 0x4D},
      {"PageDown", 0x4E},
      {"ArrowRight", 0x4F},
      {"ArrowLeft", 0x50},
      {"ArrowDown", 0x51},
      {"ArrowUp", 0x52},
      {"NumLock", 0x53},
      {"NumpadDivide", 0x54},
      {"NumpadMultiply", 0x55},
      {"NumpadSubtract", 0x56},
      {"NumpadAdd", 0x57},
      {"NumpadEnter", 0x58},
      {"Numpad1", 0x59},
      {"Numpad7", 0x5F},
      {"Numpad9", 0x61},
      {"Numpad0", 0x62},
      {"NumpadDecimal", 0x63},
      {"IntlBackslash", 0x64},
      {"ControlLeft", 0xE0},
      {"ShiftLeft", 0xE1},
      {"AltLeft", 0xE2},
      {"ControlRight", 0xE4},
      {"ShiftRight", 0xE5},
      {"AltRight", 0xE6},
      {"MetaLeft", std::nullopt},
      {"ContextMenu", std::nullopt},
      {"keya", std::nullopt},
      {"KeyA ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(usageOfKeyCode(c.code), c.usage) << c.code;
}

}  // namespace
}  // namespace cavedart::platform
