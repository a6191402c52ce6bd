/*
 * Feeds presses, repeats and releases of USB HID usages to a PhysicalKeyboard and checks the two
 * streams its sink receives: raw scan bytes and finished keystrokes. The table tests run each row
 * on a new keyboard, because modifiers, locks, held keys and a half-typed Alt number last from one
 * event to the next, which also makes the order of events in a row matter. The last three tests
 * drive one keyboard by hand to call releaseAll or setLocks between events. In the bytes, a break
 * is the make plus 0x80, so 0x1E ends with 0x9E, and a grey key repeats its 0xE0 before the break.
 */
#include "keyboard/physical_keys/physical_keyboard.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "keyboard/physical_keys/usb_hid_keys.hpp"
#include "tests/support/key_sink_recorder.hpp"

namespace cavedart::platform {
namespace {

// The usages the cases press.
constexpr std::uint16_t keyA = 0x04, keyC = 0x06, keyE = 0x08, keyQ = 0x14, digit1 = 0x1E, enter = 0x28,
                        escape = 0x29, backspace = 0x2A, tab = 0x2B, space = 0x2C, semicolon = 0x33,
                        capsLock = 0x39, f1 = 0x3A, scrollLock = 0x47, home = 0x4A, up = 0x52, numLock = 0x53,
                        keypadSlash = 0x54, keypadEnter = 0x58, keypad2 = 0x5A, keypad3 = 0x5B,
                        keypad4 = 0x5C, keypad5 = 0x5D, keypad6 = 0x5E, keypad7 = 0x5F, keypad0 = 0x62,
                        leftCtrl = 0xE0, leftShift = 0xE1, leftAlt = 0xE2, leftGui = 0xE3, rightCtrl = 0xE4,
                        rightShift = 0xE5, rightAlt = 0xE6;

// Text 0 means the layout gave no character. The keyboard then works one out from its own
// modifiers and locks, so keyA without text gives 'a', or 'A' after Caps Lock.
PhysicalKeyEvent press(std::uint16_t usage, char32_t text = 0) {
  return {usage, KeyAction::press, text};
}
PhysicalKeyEvent repeat(std::uint16_t usage, char32_t text = 0) {
  return {usage, KeyAction::repeat, text};
}
// A release carries no text, since it queues no character of its own; the one stroke a release can
// cause is an Alt number, which comes from the digits already typed.
PhysicalKeyEvent release(std::uint16_t usage) {
  return {usage, KeyAction::release};
}

// One row: the events in order and the whole of what they must send. Both lists are compared in
// full, so a stray byte or stroke fails the row. They are recorded apart, so a row does not say
// whether a byte came before or after a stroke.
struct Case {
  const char* name;
  std::vector<PhysicalKeyEvent> events;
  std::vector<std::uint8_t> scanBytes;
  std::vector<KeyStroke> strokes;
};

void expectSent(const Case& c) {
  // Declared before the keyboard that sends to it, so that it is destroyed after it.
  KeySinkRecorder recorder;
  PhysicalKeyboard keyboard(recorder);
  for (const PhysicalKeyEvent& event : c.events) keyboard.handle(event);
  EXPECT_EQ(recorder.scanBytes, c.scanBytes) << c.name;
  EXPECT_EQ(recorder.strokes, c.strokes) << c.name;
}

// A character the layout typed where the PC's own table has a different one, or a code the enhanced
// service would read as a grey key's mark, reported as the standard service does.
KeyStroke standard(int character, int scanCode) {
  // The false matters for a character such as α, whose code 0xE0 is also what grey keys carry as
  // their character. The casts are needed because braces refuse to narrow an int that is not a
  // constant.
  return KeyStroke{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scanCode), false};
}

// Scan bytes depend on the key alone, while the character normally comes from the layout's text,
// turned into code page 437: ö becomes 0x94, and ő has no code, so its bytes go out without a
// stroke. Keys with a fixed code ignore the text, so Backspace queues 8 though it arrives with
// 0x7F. A repeat sends the make and the stroke again but no break, and a release counts only if
// the key was down.
TEST(PhysicalKeyboard, TextAndTheKeysWithoutText) {
  const Case cases[] = {
      {"a letter", {press(keyA, 'a'), release(keyA)}, {0x1E, 0x9E}, {stroke('a', 0x1E)}},
      {"Shift with a letter",
       {press(leftShift), press(keyA, 'A'), release(keyA), release(leftShift)},
       {0x2A, 0x1E, 0x9E, 0xAA},
       {stroke('A', 0x1E)}},
      {"Space", {press(space, ' ')}, {0x39}, {stroke(' ', 0x39)}},
      {"the layout's character at the key", {press(semicolon, U'ö')}, {0x27}, {stroke(0x94, 0x27)}},
      {"a code the enhanced service marks grey keys with",
       {press(keyA, U'α')},
       {0x1E},
       {standard(0xE0, 0x1E)}},
      {"text outside code page 437 queues nothing", {press(keyE, U'ő'), release(keyE)}, {0x12, 0x92}, {}},
      {"Enter, whatever the text", {press(enter, '\r')}, {0x1C}, {stroke(13, 0x1C)}},
      {"Escape", {press(escape)}, {0x01}, {stroke(27, 0x01)}},
      {"Backspace", {press(backspace, 0x7F)}, {0x0E}, {stroke(8, 0x0E)}},
      {"Tab", {press(tab, '\t')}, {0x0F}, {stroke(9, 0x0F)}},
      {"Shift-Tab", {press(leftShift), press(tab)}, {0x2A, 0x0F}, {stroke(0, 0x0F)}},
      {"F1", {press(f1)}, {0x3B}, {stroke(0, 0x3B)}},
      {"Shift-F1", {press(rightShift), press(f1)}, {0x36, 0x3B}, {stroke(0, 0x54)}},
      {"grey Home", {press(home), release(home)}, {0xE0, 0x47, 0xE0, 0xC7}, {stroke(0xE0, 0x47)}},
      {"keypad Enter", {press(keypadEnter)}, {0xE0, 0x1C}, {stroke(13, 0xE0)}},
      {"keypad slash", {press(keypadSlash, '/')}, {0xE0, 0x35}, {stroke('/', 0xE0)}},
      {"a repeat is the make again",
       {press(up), repeat(up), repeat(up), release(up)},
       {0xE0, 0x48, 0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8},
       {stroke(0xE0, 0x48), stroke(0xE0, 0x48), stroke(0xE0, 0x48)}},
      {"a repeated letter",
       {press(keyA, 'a'), repeat(keyA, 'a')},
       {0x1E, 0x1E},
       {stroke('a', 0x1E), stroke('a', 0x1E)}},
      {"a release of a key never pressed", {release(keyA), release(rightAlt)}, {}, {}},
      {"a key the PC lacks", {press(leftGui), release(leftGui)}, {}, {}},
      {"the extra key types the layout's text",
       {press(usage::nonUsBackslash, '<'), release(usage::nonUsBackslash)},
       {0x56, 0xD6},
       {stroke('<', 0x56)}},
      {"the extra key with AltGr",
       {press(rightAlt), press(usage::nonUsBackslash, '|')},
       {0xE0, 0x38, 0x56},
       {stroke('|', 0x56)}},
      {"the extra key with Ctrl has nothing to queue",
       {press(leftCtrl), press(usage::nonUsBackslash, '<')},
       {0x1D, 0x56},
       {}},
  };
  for (const Case& c : cases) expectSent(c);
}

// Each modifier key is tracked on its own, so Shift lasts until both sides are up. A lock changes
// at the press only; if repeats toggled it, holding Caps Lock would leave it in a state that
// depends on how long it was held.
TEST(PhysicalKeyboard, ModifierAndLockKeys) {
  // The text decides whether right Alt acts as Alt or AltGr. With 'q' on the Q key, or 'Q' under
  // Shift, it added nothing, so the stroke is Alt-Q. With '@' it chose another character, which is
  // queued even when a left Ctrl came along. A character without a code, such as €, queues nothing
  // and does not fall back to Alt. Left Alt stays Alt whatever the text.
  const Case cases[] = {
      {"Caps Lock, for a key the layout gave no text",
       {press(capsLock), release(capsLock), press(keyA)},
       {0x3A, 0xBA, 0x1E},
       {stroke('A', 0x1E)}},
      {"Caps Lock's second press turns it off",
       {press(capsLock), release(capsLock), press(capsLock), release(capsLock), press(keyA)},
       {0x3A, 0xBA, 0x3A, 0xBA, 0x1E},
       {stroke('a', 0x1E)}},
      {"Caps Lock's repeats do not toggle it",
       {press(capsLock), repeat(capsLock), release(capsLock), press(keyA)},
       {0x3A, 0x3A, 0xBA, 0x1E},
       {stroke('A', 0x1E)}},
      {"one Shift released while the other is held keeps Shift",
       {press(leftShift), press(rightShift), release(leftShift), press(tab)},
       {0x2A, 0x36, 0xAA, 0x0F},
       {stroke(0, 0x0F)}},
      {"both Shifts released",
       {press(leftShift), press(rightShift), release(leftShift), release(rightShift), press(tab)},
       {0x2A, 0x36, 0xAA, 0xB6, 0x0F},
       {stroke(9, 0x0F)}},
      {"keypad 7 without Num Lock", {press(keypad7), release(keypad7)}, {0x47, 0xC7}, {stroke(0, 0x47)}},
      {"keypad 7 with Num Lock",
       {press(numLock), release(numLock), press(keypad7, '7')},
       {0x45, 0xC5, 0x47},
       {stroke('7', 0x47)}},
      {"keypad 7 with Num Lock and Shift is Home",
       {press(numLock), release(numLock), press(leftShift), press(keypad7)},
       {0x45, 0xC5, 0x2A, 0x47},
       {stroke(0, 0x47)}},
      {"Ctrl with a letter, whatever the layout's text",
       {press(leftCtrl), press(keyC, 'c'), release(keyC), release(leftCtrl)},
       {0x1D, 0x2E, 0xAE, 0x9D},
       {stroke(3, 0x2E)}},
      {"right Ctrl", {press(rightCtrl), press(keyA, 'a')}, {0xE0, 0x1D, 0x1E}, {stroke(1, 0x1E)}},
      {"Ctrl-Enter", {press(rightCtrl), press(enter)}, {0xE0, 0x1D, 0x1C}, {stroke(10, 0x1C)}},
      {"Ctrl with the keypad", {press(leftCtrl), press(keypad7)}, {0x1D, 0x47}, {stroke(0, 0x77)}},
      {"Alt with a letter", {press(leftAlt), press(keyQ, 'q')}, {0x38, 0x10}, {stroke(0, 0x10)}},
      {"Alt with a digit", {press(leftAlt), press(digit1, '1')}, {0x38, 0x02}, {stroke(0, 0x78)}},
      {"Alt with a function key", {press(leftAlt), press(f1)}, {0x38, 0x3B}, {stroke(0, 0x68)}},
      {"right Alt on a layout without AltGr is Alt",
       {press(rightAlt), press(keyQ, 'q'), release(keyQ), release(rightAlt)},
       {0xE0, 0x38, 0x10, 0x90, 0xE0, 0xB8},
       {stroke(0, 0x10)}},
      {"right Alt with Shift on a layout without AltGr",
       {press(rightAlt), press(leftShift), press(keyQ, 'Q')},
       {0xE0, 0x38, 0x2A, 0x10},
       {stroke(0, 0x10)}},
      {"AltGr types the layout's character",
       {press(rightAlt), press(keyQ, '@')},
       {0xE0, 0x38, 0x10},
       {stroke('@', 0x10)}},
      {"AltGr with the left Ctrl that comes with it on some systems",
       {press(leftCtrl), press(rightAlt), press(keyQ, '@')},
       {0x1D, 0xE0, 0x38, 0x10},
       {stroke('@', 0x10)}},
      {"AltGr text outside code page 437 queues nothing",
       {press(rightAlt), press(keyE, U'€')},
       {0xE0, 0x38, 0x12},
       {}},
      {"left Alt with a layout's other character is still Alt",
       {press(leftAlt), press(keyQ, '@')},
       {0x38, 0x10},
       {stroke(0, 0x10)}},
  };
  for (const Case& c : cases) expectSent(c);
}

// Keys that do not follow the plain make and break pattern. Ctrl with Pause or Scroll Lock sends
// 0xE0 0x46 0xE0 0xC6 once and queues a stroke of two zeros, and a repeat adds nothing. Pause
// alone sends one run of six bytes and no stroke. Print Screen puts a prefixed Shift make before
// its own make and the matching break after its own break.
TEST(PhysicalKeyboard, BreakPausePrintScreenAndAltNumbers) {
  // Each keypad digit multiplies the number by ten and adds itself: 2, 25, 253, which is 0xFD. The
  // character is queued when Alt goes up, with scan code 0, and the digits queue no strokes of
  // their own.
  const std::vector<PhysicalKeyEvent> alt253 = {press(leftAlt),   press(keypad2),   release(keypad2),
                                                press(keypad5),   release(keypad5), press(keypad3),
                                                release(keypad3), release(leftAlt)};
  // Alt numbers keep their low eight bits: 300 gives 300 - 256 = 44, and 256 gives 0, which is
  // dropped because two zeros already mean Ctrl-Break. With both Alts down, the number waits until
  // the second goes up. Another key in between discards the digits so far, so 6, Q, 5 ends as 5
  // and not 65.
  const Case cases[] = {
      {"Ctrl-Break from Pause",
       {press(leftCtrl), press(usage::pause), repeat(usage::pause), release(usage::pause), release(leftCtrl)},
       {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D},
       {stroke(0, 0)}},
      {"Ctrl-Break from Scroll Lock",
       {press(rightCtrl), press(scrollLock), repeat(scrollLock), release(scrollLock), release(rightCtrl)},
       {0xE0, 0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0xE0, 0x9D},
       {stroke(0, 0)}},
      {"Scroll Lock alone", {press(scrollLock), release(scrollLock)}, {0x46, 0xC6}, {}},
      {"Pause sends everything at its press",
       {press(usage::pause), repeat(usage::pause), release(usage::pause)},
       {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5},
       {}},
      {"Print Screen",
       {press(usage::printScreen), release(usage::printScreen)},
       {0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA},
       {}},
      {"Ctrl-Print Screen",
       {press(leftCtrl), press(usage::printScreen)},
       {0x1D, 0xE0, 0x2A, 0xE0, 0x37},
       {stroke(0, 0x72)}},
      {"Alt with keypad 2 5 3", alt253, {0x38, 0x50, 0xD0, 0x4C, 0xCC, 0x51, 0xD1, 0xB8}, {stroke(0xFD, 0)}},
      {"an Alt number is kept modulo 256",
       {press(leftAlt), press(keypad3), press(keypad0), press(keypad0), release(leftAlt)},
       {0x38, 0x51, 0x52, 0x52, 0xB8},
       {stroke(44, 0)}},
      {"an Alt number with Num Lock on, through right Alt",
       {press(numLock), release(numLock), press(rightAlt), press(keypad6), press(keypad5), release(rightAlt)},
       {0x45, 0xC5, 0xE0, 0x38, 0x4D, 0x4C, 0xE0, 0xB8},
       {stroke('A', 0)}},
      {"an Alt number waits for the last Alt",
       {press(leftAlt), press(rightAlt), press(keypad6), press(keypad5), release(leftAlt), release(rightAlt)},
       {0x38, 0xE0, 0x38, 0x4D, 0x4C, 0xB8, 0xE0, 0xB8},
       {stroke('A', 0)}},
      {"an Alt number of 224 stays a character",
       {press(leftAlt), press(keypad2), press(keypad2), press(keypad4), release(leftAlt)},
       {0x38, 0x50, 0x50, 0x4B, 0xB8},
       {standard(0xE0, 0)}},
      {"Alt alone types nothing", {press(leftAlt), release(leftAlt)}, {0x38, 0xB8}, {}},
      {"an Alt number of 0 is not queued, as it would read as Ctrl-Break",
       {press(leftAlt), press(keypad2), press(keypad5), press(keypad6), release(leftAlt)},
       {0x38, 0x50, 0x4C, 0x4D, 0xB8},
       {}},
      {"another key ends an Alt number unused",
       {press(leftAlt), press(keypad6), press(keyQ, 'q'), press(keypad5), release(leftAlt)},
       {0x38, 0x4D, 0x10, 0x4C, 0xB8},
       {stroke(0, 0x10), stroke(5, 0)}},
  };
  for (const Case& c : cases) expectSent(c);
}

// After releaseAll the sink must have a break for each key that was still down, and the keyboard
// must remember none of them as held.
TEST(PhysicalKeyboard, ReleaseAllBreaksTheKeysStillDown) {
  KeySinkRecorder recorder;
  PhysicalKeyboard keyboard(recorder);
  // The braced list needs a single element type, so each constant in it has to be a std::uint16_t.
  // The loop variable does not get in the way of the namespace of the same name, because a name
  // before :: is looked up as a namespace or type.
  for (std::uint16_t usage : {leftShift, keyA, up, keypad7, usage::printScreen, usage::nonUsBackslash})
    keyboard.handle(press(usage));
  // This key is up before releaseAll, so its break 0xC7 must be missing from the list below.
  keyboard.handle(release(keypad7));
  // Drops the bytes of the presses so that the comparison sees only what releaseAll sends. The
  // strokes stay.
  recorder.scanBytes.clear();

  keyboard.releaseAll();
  // The breaks do not follow the order of the presses: 0x9E for A comes before 0xAA for Shift,
  // which went down first. Print Screen still sends its full four-byte break.
  EXPECT_EQ(recorder.scanBytes,
            (std::vector<std::uint8_t>{0x9E, 0xAA, 0xE0, 0xC8, 0xE0, 0xB7, 0xE0, 0xAA, 0xD6}));

  recorder.scanBytes.clear();
  keyboard.releaseAll();
  // Releases that arrive late find their keys already up, so they send nothing, and neither does
  // the second releaseAll.
  for (std::uint16_t usage : {leftShift, keyA, up, usage::printScreen, usage::nonUsBackslash})
    keyboard.handle(release(usage));
  EXPECT_TRUE(recorder.scanBytes.empty()) << "nothing is released twice";
  // Tab shows the Shift state without any text: it gives character 9 when Shift is up and 0 when
  // it is held.
  keyboard.handle(press(tab));
  EXPECT_EQ(recorder.strokes.back(), stroke(9, 0x0F)) << "Shift is up";
}

// The break of Alt inside releaseAll must not act like a real release, which would queue the 65
// typed so far as 'A'.
TEST(PhysicalKeyboard, ReleaseAllDropsAnAltNumber) {
  KeySinkRecorder recorder;
  PhysicalKeyboard keyboard(recorder);
  for (std::uint16_t usage : {leftAlt, keypad6, keypad5}) keyboard.handle(press(usage));
  keyboard.releaseAll();
  // A second tap of Alt would bring out a number that had only been put aside, so it proves that
  // the digits are gone.
  keyboard.handle(press(leftAlt));
  keyboard.handle(release(leftAlt));
  // The first three bytes are the presses, the next three come from releaseAll and the last two
  // from the second tap of Alt.
  EXPECT_EQ(recorder.scanBytes, (std::vector<std::uint8_t>{0x38, 0x4D, 0x4C, 0xB8, 0xCC, 0xCD, 0x38, 0xB8}));
  EXPECT_TRUE(recorder.strokes.empty());
}

TEST(PhysicalKeyboard, LocksSetFromTheWindowSystem) {
  KeySinkRecorder recorder;
  PhysicalKeyboard keyboard(recorder);
  // No lock key is pressed here. The keys below come without text, so their characters depend on
  // the locks alone: 'A' and '7' now, then 'a' and the bare scan code 0x47.
  keyboard.setLocks(true, true);
  keyboard.handle(press(keyA));
  keyboard.handle(press(keypad7));
  // The arguments are states and not toggles, so passing false turns a lock off. Neither key has
  // been released by now, and a second press still queues its stroke.
  keyboard.setLocks(false, false);
  keyboard.handle(press(keyA));
  keyboard.handle(press(keypad7));
  EXPECT_EQ(recorder.strokes, (std::vector<KeyStroke>{stroke('A', 0x1E), stroke('7', 0x47), stroke('a', 0x1E),
                                                      stroke(0, 0x47)}));
}

}  // namespace
}  // namespace cavedart::platform
