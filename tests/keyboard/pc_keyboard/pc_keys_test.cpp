/*
 * Pins down three lookups: a key to its make code, a key with modifiers to the keystroke the
 * keyboard service queues, and a character code back to the key press that types it. The first two
 * tests compare the forward lookups with fixed rows. The last one joins all three, feeding the key
 * press found for a code into the keystroke and make code lookups. A change to one table that the
 * others do not follow therefore shows up there.
 */
#include "keyboard/pc_keyboard/pc_keys.hpp"

#include <gtest/gtest.h>

#include "tests/support/key_sink_recorder.hpp"

namespace cavedart::platform {
namespace {

using namespace modifier;

TEST(PcKeys, MakeCodesOfTheGameKeysAndTheGreyKeys) {
  struct Case {
    const char* name;
    Key key;
    // The flag parts keys that share a code: 0x48 is keypad 8 without it and grey up with it, and
    // 0x1C is Enter or keypad Enter in the same way.
    MakeCode make;
  } cases[] = {
      {"Escape", Key::escape, {0x01, false}},
      {"Enter", Key::enter, {0x1C, false}},
      {"grey up", Key::up, {0x48, true}},
      {"grey left", Key::left, {0x4B, true}},
      {"grey right", Key::right, {0x4D, true}},
      {"grey down", Key::down, {0x50, true}},
      {"keypad 8", Key::keypad8, {0x48, false}},
      {"keypad Enter", Key::keypadEnter, {0x1C, true}},
      {"right Ctrl", Key::rightCtrl, {0x1D, true}},
      {"Delete", Key::deleteKey, {0x53, true}},
      {"F10", Key::f10, {0x44, false}},
      {"F11", Key::f11, {0x57, false}},
      {"M", Key::m, {0x32, false}},
      {"Space", Key::space, {0x39, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(makeCodeOf(c.key), c.make) << c.name;
}

// Alt is looked at before Ctrl, and Ctrl turns a character into its code less 64: '[' is 91, so
// Ctrl-[ gives 27. Where the character is 0 or 0xE0, the scan code tells the keys apart, and it
// need not be the make code: F1 has 0x3B alone but 0x54 with Shift.
TEST(PcKeys, KeyEventsOfTheKeyboardService) {
  struct Case {
    const char* name;
    Key key;
    Modifiers modifiers;
    // Empty when the service queues nothing, which is not the same as a stroke with character 0:
    // Ctrl-2 queues one and Ctrl-1 does not.
    std::optional<KeyStroke> expected;
  } cases[] = {
      {"a", Key::a, none, stroke('a', 0x1E)},
      {"Shift-a", Key::a, shift, stroke('A', 0x1E)},
      {"Caps Lock a", Key::a, capsLock, stroke('A', 0x1E)},
      {"Caps Lock Shift-a", Key::a, capsLock | shift, stroke('a', 0x1E)},
      {"Caps Lock leaves digits", Key::digit1, capsLock, stroke('1', 0x02)},
      {"Ctrl-A", Key::a, ctrl, stroke(1, 0x1E)},
      {"Ctrl-Z", Key::z, ctrl, stroke(26, 0x2C)},
      {"Ctrl-[", Key::leftBracket, ctrl, stroke(27, 0x1A)},
      {"Ctrl-\\", Key::backslash, ctrl, stroke(28, 0x2B)},
      {"Ctrl-]", Key::rightBracket, ctrl, stroke(29, 0x1B)},
      {"Ctrl-6", Key::digit6, ctrl, stroke(30, 0x07)},
      {"Ctrl-minus", Key::minus, ctrl, stroke(31, 0x0C)},
      {"Ctrl-2 is the NUL key", Key::digit2, ctrl, stroke(0, 0x03)},
      {"Ctrl-1 gives nothing", Key::digit1, ctrl, std::nullopt},
      {"Enter", Key::enter, none, stroke(13, 0x1C)},
      {"Ctrl-Enter", Key::enter, ctrl, stroke(10, 0x1C)},
      {"Escape", Key::escape, none, stroke(27, 0x01)},
      {"Backspace", Key::backspace, none, stroke(8, 0x0E)},
      {"Ctrl-Backspace", Key::backspace, ctrl, stroke(127, 0x0E)},
      {"Tab", Key::tab, none, stroke(9, 0x0F)},
      {"Shift-Tab", Key::tab, shift, stroke(0, 0x0F)},
      {"Alt-Q", Key::q, alt, stroke(0, 0x10)},
      {"Alt wins over Ctrl", Key::m, alt | ctrl, stroke(0, 0x32)},
      {"Alt-1", Key::digit1, alt, stroke(0, 0x78)},
      {"Alt-equals", Key::equals, alt, stroke(0, 0x83)},
      {"F1", Key::f1, none, stroke(0, 0x3B)},
      {"Shift-F1", Key::f1, shift, stroke(0, 0x54)},
      {"Ctrl-F10", Key::f10, ctrl, stroke(0, 0x67)},
      {"Alt-F10", Key::f10, alt, stroke(0, 0x71)},
      {"F11", Key::f11, none, stroke(0, 0x85)},
      {"Shift-F12", Key::f12, shift, stroke(0, 0x88)},
      {"Alt-F12", Key::f12, alt, stroke(0, 0x8C)},
      {"grey up", Key::up, none, stroke(0xE0, 0x48)},
      {"Shift leaves the grey keys", Key::home, shift, stroke(0xE0, 0x47)},
      {"Ctrl-Left", Key::left, ctrl, stroke(0xE0, 0x73)},
      {"Ctrl-Right", Key::right, ctrl, stroke(0xE0, 0x74)},
      {"Ctrl-PgUp", Key::pageUp, ctrl, stroke(0xE0, 0x84)},
      {"keypad 8 without Num Lock", Key::keypad8, none, stroke(0, 0x48)},
      {"keypad 8 with Num Lock", Key::keypad8, numLock, stroke('8', 0x48)},
      {"Shift undoes Num Lock", Key::keypad8, numLock | shift, stroke(0, 0x48)},
      {"keypad Enter", Key::keypadEnter, none, stroke(13, 0xE0)},
      {"a modifier key alone", Key::leftShift, none, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(keyStrokeOf(c.key, c.modifiers), c.expected) << c.name;
}

TEST(PcKeys, EverySevenBitCodeIsTypedByItsKey) {
  for (int code = 1; code < 128; ++code) {
    std::optional<KeyPress> press = keyOfAscii(static_cast<std::uint8_t>(code));
    // The ASSERT leaves the test on an empty result, so the dereferences below never see one.
    ASSERT_TRUE(press) << code;
    std::optional<KeyStroke> typed = keyStrokeOf(press->key, press->modifiers);
    ASSERT_TRUE(typed) << code;
    // Code 127 is typed with plain Backspace, which gives 8, so it is the one code that does not
    // come back as itself.
    EXPECT_EQ(typed->character, code == 127 ? 8 : code) << code;
    // Rules out a key such as keypad Enter for 13, whose stroke carries 0xE0 where its make code
    // is 0x1C.
    EXPECT_EQ(typed->scanCode, makeCodeOf(press->key).code) << code;
  }
  // Some codes have two ways to type them, and the loop accepts either: 27 comes from Escape and
  // from Ctrl-[. These rows fix which one is chosen.
  struct Case {
    const char* name;
    std::uint8_t code;
    KeyPress press;
  } cases[] = {
      {"NUL is Ctrl-2", 0, {Key::digit2, ctrl}},
      {"8 is Backspace", 8, {Key::backspace, none}},
      {"127 is Backspace", 127, {Key::backspace, none}},
      {"9 is Tab", 9, {Key::tab, none}},
      {"13 is Enter", 13, {Key::enter, none}},
      {"27 is Escape", 27, {Key::escape, none}},
      {"3 is Ctrl-C", 3, {Key::c, ctrl}},
      {"A is Shift-a", 'A', {Key::a, shift}},
      {"! is Shift-1", '!', {Key::digit1, shift}},
      {"+ is Shift-=", '+', {Key::equals, shift}},
  };
  for (const Case& c : cases) EXPECT_EQ(keyOfAscii(c.code), c.press) << c.name;
  // 0x80 is the first code past seven bits, so it has no key press.
  EXPECT_EQ(keyOfAscii(0x80), std::nullopt);
}

}  // namespace
}  // namespace cavedart::platform
