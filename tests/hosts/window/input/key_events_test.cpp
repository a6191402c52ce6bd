/*
 * Feeds hand-made SDL events to KeyEvents and checks the key events its callback gets, first by
 * themselves and then through a PhysicalKeyboard down to scan bytes and keystrokes. SDL reports a
 * press and the text it types as two events, so a press waits until its text, another event or a
 * flush settles it. For that reason the table tests call flush after the last event, before they
 * compare anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "hosts/window/input/key_events.hpp"
#include "keyboard/physical_keys/physical_keyboard.hpp"
#include "tests/support/key_sink_recorder.hpp"

namespace cavedart::platform {

// Stands in the namespace of the type, outside the unnamed one, so that argument-dependent lookup
// finds it when whole vectors are compared; the same holds for the printer below.
inline bool operator==(const PhysicalKeyEvent& a, const PhysicalKeyEvent& b) {
  return a.usage == b.usage && a.action == b.action && a.text == b.text;
}

inline std::ostream& operator<<(std::ostream& out, const PhysicalKeyEvent& key) {
  // Indexed by the number of the action, so the names must follow the order of KeyAction's values.
  const char* actions[] = {"press", "repeat", "release"};
  return out << "{0x" << std::hex << key.usage << std::dec << " " << actions[static_cast<int>(key.action)]
             << " U+" << std::hex << static_cast<std::uint32_t>(key.text) << std::dec << "}";
}

namespace window {
namespace {

// The scancodes go in unchanged as usages, and the tests expect the same numbers back.
constexpr std::uint16_t usageA = SDL_SCANCODE_A;
constexpr std::uint16_t usage2 = SDL_SCANCODE_2;
constexpr std::uint16_t usageUp = SDL_SCANCODE_UP;

SDL_Event keyDown(SDL_Scancode scancode, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = scancode;
  event.key.repeat = repeat ? 1 : 0;
  return event;
}

SDL_Event keyUp(SDL_Scancode scancode) {
  SDL_Event event = keyDown(scancode);
  event.type = SDL_KEYUP;
  return event;
}

SDL_Event text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the array holds; the event starts zeroed, so even a cut text
  // stays terminated.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

SDL_Event focusLost() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return event;
}

PhysicalKeyEvent key(std::uint16_t usage, KeyAction action, char32_t character = 0) {
  return PhysicalKeyEvent{usage, action, character};
}

TEST(WindowKeyEvents, APressTakesTheTextThatFollowsIt) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;  // then the end of the batch
    std::vector<PhysicalKeyEvent> keys;
  };
  // In UTF-8 the bytes C3 A9 are the one character U+00E9, while C3 alone is a lead byte with
  // nothing after it, so its press goes out with character 0. In the focus case the press also
  // goes out without a character, and the text that comes later finds no press waiting and is
  // dropped.
  const Case cases[] = {
      {"a letter", {keyDown(SDL_SCANCODE_A), text("a")}, {key(usageA, KeyAction::press, U'a')}},
      {"a key without text", {keyDown(SDL_SCANCODE_UP)}, {key(usageUp, KeyAction::press)}},
      {"a repeat with its text",
       {keyDown(SDL_SCANCODE_A, true), text("a")},
       {key(usageA, KeyAction::repeat, U'a')}},
      {"a release", {keyUp(SDL_SCANCODE_A)}, {key(usageA, KeyAction::release)}},
      {"the layout's character, from UTF-8",
       {keyDown(SDL_SCANCODE_2), text("\xC3\xA9")},
       {key(usage2, KeyAction::press, U'\u00E9')}},
      {"only the first character of a longer text",
       {keyDown(SDL_SCANCODE_A), text("ab")},
       {key(usageA, KeyAction::press, U'a')}},
      {"malformed UTF-8 gives no character",
       {keyDown(SDL_SCANCODE_A), text("\xC3")},
       {key(usageA, KeyAction::press)}},
      {"the next press ends the wait for text",
       {keyDown(SDL_SCANCODE_UP), keyDown(SDL_SCANCODE_A), text("a")},
       {key(usageUp, KeyAction::press), key(usageA, KeyAction::press, U'a')}},
      {"a release ends it",
       {keyDown(SDL_SCANCODE_UP), keyUp(SDL_SCANCODE_UP)},
       {key(usageUp, KeyAction::press), key(usageUp, KeyAction::release)}},
      {"another event ends it",
       {keyDown(SDL_SCANCODE_A), focusLost(), text("a")},
       {key(usageA, KeyAction::press)}},
      {"text with no press before it has no key", {text("x")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PhysicalKeyEvent> delivered;
    // The callback writes to delivered by reference, so delivered has to be declared first and
    // outlive events.
    KeyEvents events([&](const PhysicalKeyEvent& event) { delivered.push_back(event); });
    for (const SDL_Event& event : c.events) events.handle(event);
    // Ends the batch: a press still waiting, such as the up arrow alone, goes out now without a
    // character.
    events.flush();
    EXPECT_EQ(delivered, c.keys);
  }
}

// SDL's scancodes are the usages the PC key table is keyed by: SDL's own events reach the PC keyboard.
TEST(WindowKeyEvents, SdlsKeysReachThePcKeyboard) {
  struct Case {
    const char* name;
    bool numLock;
    std::vector<SDL_Event> events;
    std::vector<std::uint8_t> scanBytes;
    std::vector<KeyStroke> strokes;
  };
  // A release byte is the press byte plus 0x80, so 0x1E becomes 0x9E, and a grey key sends 0xE0
  // before each of its bytes, repeats included. Releases add bytes but no stroke, and neither do
  // Ctrl, Alt and Shift by themselves: Ctrl-C gives two bytes and the one stroke with character 3.
  const Case cases[] = {
      {"a letter",
       false,
       {keyDown(SDL_SCANCODE_A), text("a"), keyUp(SDL_SCANCODE_A)},
       {0x1E, 0x9E},
       {stroke('a', 0x1E)}},
      {"the grey up arrow",
       false,
       {keyDown(SDL_SCANCODE_UP), keyDown(SDL_SCANCODE_UP, true), keyUp(SDL_SCANCODE_UP)},
       {0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8},
       {stroke(0xE0, 0x48), stroke(0xE0, 0x48)}},
      {"keypad 8 without Num Lock", false, {keyDown(SDL_SCANCODE_KP_8)}, {0x48}, {stroke(0, 0x48)}},
      {"keypad 8 with Num Lock", true, {keyDown(SDL_SCANCODE_KP_8), text("8")}, {0x48}, {stroke('8', 0x48)}},
      {"Escape", false, {keyDown(SDL_SCANCODE_ESCAPE)}, {0x01}, {stroke(27, 0x01)}},
      {"Ctrl-C",
       false,
       {keyDown(SDL_SCANCODE_LCTRL), keyDown(SDL_SCANCODE_C)},
       {0x1D, 0x2E},
       {stroke(3, 0x2E)}},
      {"Alt with a letter",
       false,
       {keyDown(SDL_SCANCODE_LALT), keyDown(SDL_SCANCODE_Q)},
       {0x38, 0x10},
       {stroke(0, 0x10)}},
      {"Shift-Tab",
       false,
       {keyDown(SDL_SCANCODE_LSHIFT), keyDown(SDL_SCANCODE_TAB)},
       {0x2A, 0x0F},
       {stroke(0, 0x0F)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeySinkRecorder sink;
    PhysicalKeyboard keyboard(sink);
    // Set before the first event, as Num Lock decides what keypad 8 types: character 0 when off,
    // '8' when on, with scan code 0x48 both times.
    keyboard.setLocks(false, c.numLock);
    KeyEvents events([&](const PhysicalKeyEvent& event) { keyboard.handle(event); });
    for (const SDL_Event& event : c.events) events.handle(event);
    events.flush();
    EXPECT_EQ(sink.scanBytes, c.scanBytes);
    EXPECT_EQ(sink.strokes, c.strokes);
  }
}

// The result tells whose event it was, not whether it had an effect: a lost focus gives false
// here, yet in the first table it ends the wait for text.
TEST(WindowKeyEvents, OnlyTheKeyboardsEventsAreKeyEvents) {
  KeyEvents events([](const PhysicalKeyEvent&) {});
  EXPECT_TRUE(events.handle(keyDown(SDL_SCANCODE_A)));
  EXPECT_TRUE(events.handle(text("a")));
  EXPECT_TRUE(events.handle(keyUp(SDL_SCANCODE_A)));
  EXPECT_FALSE(events.handle(focusLost()));
}

}  // namespace
}  // namespace window
}  // namespace cavedart::platform
