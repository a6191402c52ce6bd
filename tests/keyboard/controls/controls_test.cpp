/*
 * Checks how input from outside a keyboard becomes keys: a Control or a typed character turns into
 * a PhysicalKeyEvent, and a gamepad reading turns into a set of Controls. Key events are judged by
 * their outcome, the scan bytes and strokes a PhysicalKeyboard sends for a press and its release.
 * The gamepad tests stop at the set of controls or at the button.
 */
#include "keyboard/controls/controls.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "keyboard/controls/gamepad.hpp"
#include "tests/support/key_sink_recorder.hpp"

namespace cavedart::platform {
namespace {

struct Sent {
  std::vector<std::uint8_t> scanBytes;
  std::vector<KeyStroke> strokes;
};

// Releases the same usage without text, so the result holds both make and break bytes. The new
// keyboard for each call keeps held keys and locks from reaching the next case.
Sent pressAndRelease(const PhysicalKeyEvent& press) {
  KeySinkRecorder recorder;
  PhysicalKeyboard keyboard(recorder);
  keyboard.handle(press);
  keyboard.handle(PhysicalKeyEvent{press.usage, KeyAction::release});
  return {recorder.scanBytes, recorder.strokes};
}

// The arrows type no character, so their strokes carry 0xE0 in its place beside the scan code.
// Each table row expects exactly one stroke, which is why Pause, with six bytes and no stroke, is
// checked after the loop.
TEST(Controls, EachSendsItsKeysBytesAndKeyEvent) {
  struct Case {
    const char* name;
    Control control;
    std::vector<std::uint8_t> scanBytes;
    KeyStroke stroke;
  } cases[] = {
      {"up", Control::up, {0xE0, 0x48, 0xE0, 0xC8}, stroke(0xE0, 0x48)},
      {"down", Control::down, {0xE0, 0x50, 0xE0, 0xD0}, stroke(0xE0, 0x50)},
      {"left", Control::left, {0xE0, 0x4B, 0xE0, 0xCB}, stroke(0xE0, 0x4B)},
      {"right", Control::right, {0xE0, 0x4D, 0xE0, 0xCD}, stroke(0xE0, 0x4D)},
      {"Escape", Control::escape, {0x01, 0x81}, stroke(27, 0x01)},
      {"Enter", Control::enter, {0x1C, 0x9C}, stroke(13, 0x1C)},
      {"y", Control::yes, {0x15, 0x95}, stroke('y', 0x15)},
      {"n", Control::no, {0x31, 0xB1}, stroke('n', 0x31)},
  };
  for (const Case& c : cases) {
    Sent sent = pressAndRelease(keyEventOf(c.control, KeyAction::press));
    EXPECT_EQ(sent.scanBytes, c.scanBytes) << c.name;
    EXPECT_EQ(sent.strokes, std::vector<KeyStroke>{c.stroke}) << c.name;
    EXPECT_EQ(keyEventOf(c.control, KeyAction::release).text, 0U) << c.name;
  }
  Sent pause = pressAndRelease(keyEventOf(Control::pause, KeyAction::press));
  EXPECT_EQ(pause.scanBytes, (std::vector<std::uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5})) << "Pause";
  EXPECT_TRUE(pause.strokes.empty()) << "Pause";
}

// The stroke takes the character as given while the bytes name only its key: 'N' and 'n' both send
// 0x31 and 0xB1, with no Shift byte. The two characters beyond ASCII share the key 0x56; é is 0x82
// in code page 437 and gives a stroke, but € is not in that page and gives bytes alone.
TEST(Controls, TypedCharactersPressTheKeyThatTypesThem) {
  struct Case {
    const char* name;
    char32_t character;
    std::vector<std::uint8_t> scanBytes;
    std::vector<KeyStroke> strokes;
  } cases[] = {
      {"a small letter", 'n', {0x31, 0xB1}, {stroke('n', 0x31)}},
      {"a capital, with no Shift pressed", 'N', {0x31, 0xB1}, {stroke('N', 0x31)}},
      {"a digit", '7', {0x08, 0x88}, {stroke('7', 0x08)}},
      {"a shifted sign", '?', {0x35, 0xB5}, {stroke('?', 0x35)}},
      {"space", ' ', {0x39, 0xB9}, {stroke(' ', 0x39)}},
      {"beyond ASCII, in code page 437", U'é', {0x56, 0xD6}, {stroke(0x82, 0x56)}},
      {"beyond code page 437: the key alone", U'€', {0x56, 0xD6}, {}},
  };
  for (const Case& c : cases) {
    std::optional<PhysicalKeyEvent> key = keyTyping(c.character);
    // Must stop the test on failure, since the key is dereferenced next.
    ASSERT_TRUE(key) << c.name;
    Sent sent = pressAndRelease(*key);
    EXPECT_EQ(sent.scanBytes, c.scanBytes) << c.name;
    EXPECT_EQ(sent.strokes, c.strokes) << c.name;
  }
  // Control codes give no key, even the ones that Enter, Backspace or Escape would type, so a
  // caller has to check the result before using it.
  for (char32_t control : {U'\r', U'\n', U'\b', U'\x1B', U'\x7F', U'\0'}) {
    EXPECT_FALSE(keyTyping(control)) << "control code " << static_cast<int>(control);
  }
}

// Positive x is right and positive y is down, as the cases below expect.
PadReading pressing(std::initializer_list<PadButton> buttons, double x = 0, double y = 0) {
  PadReading reading;
  for (PadButton button : buttons) reading.press(button, true);
  reading.stickX = x;
  reading.stickY = y;
  return reading;
}

ControlSet controls(std::initializer_list<Control> held) {
  ControlSet set;
  for (Control control : held) set |= controlSetOf(control);
  return set;
}

// Half way still counts as rest: 0.5 holds nothing and 0.51 holds down. The axes are judged apart,
// so (-0.9, -0.7) holds up and left while (1, 0.2) holds right alone. A direction given by both
// the d-pad and the stick is held once.
TEST(Gamepad, ButtonsAndTheStickHoldControls) {
  using enum PadButton;
  using enum Control;
  struct Case {
    const char* name;
    PadReading reading;
    ControlSet held;
  } cases[] = {
      {"nothing held", pressing({}), controls({})},
      {"south is Enter", pressing({south}), controls({enter})},
      {"east is Escape", pressing({east}), controls({escape})},
      {"north types y", pressing({north}), controls({yes})},
      {"west types n", pressing({west}), controls({no})},
      {"Start is Pause", pressing({start}), controls({pause})},
      {"the d-pad is the arrows", pressing({dpadUp, dpadLeft}), controls({up, left})},
      {"the d-pad's other half", pressing({dpadDown, dpadRight}), controls({down, right})},
      {"the stick at half way is at rest", pressing({}, 0.5, -0.5), controls({})},
      {"the stick just past half way down", pressing({}, 0, 0.51), controls({down})},
      {"the stick up and left", pressing({}, -0.9, -0.7), controls({up, left})},
      {"the stick right", pressing({}, 1, 0.2), controls({right})},
      {"the d-pad and the stick the same way", pressing({dpadUp}, 0, -1), controls({up})},
      {"a button with the stick", pressing({south}, 0, 1), controls({enter, down})},
  };
  for (const Case& c : cases) EXPECT_EQ(padControls(c.reading), c.held) << c.name;
}

// Indices with no use here, such as 4, 8 and 16, give no button, and a negative index is answered
// the same way.
TEST(Gamepad, TheStandardLayoutsIndices) {
  using enum PadButton;
  struct Case {
    int index;
    std::optional<PadButton> button;
  } cases[] = {
      {0, south},        {1, east},          {2, west},          {3, north}, {12, dpadUp},
      {13, dpadDown},    {14, dpadLeft},     {15, dpadRight},    {9, start}, {4, std::nullopt},
      {8, std::nullopt}, {16, std::nullopt}, {-1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(standardPadButton(c.index), c.button) << "index " << c.index;
}

}  // namespace
}  // namespace cavedart::platform
