#pragma once

#include <cstdint>

#include "platform/keyboard_device.hpp"

namespace cavedart::platform {

enum class KeyAction { press, repeat, release };

// One event of a physical key as a window system reports it.
struct PhysicalKeyEvent {
  std::uint16_t usage = 0;  // USB HID usage of the keyboard page
  KeyAction action = KeyAction::press;
  // The character the keyboard layout produced with this press or repeat, 0 for none (a key without
  // a character, or one held with Ctrl or Alt where the layout produced nothing).
  char32_t text = 0;
};

// Turns physical key events into what the PC keyboard and its service send: every scan-code-set-1
// byte (make; break = make + 0x80; 0xE0 first for the grey keys; a repeat is the make again) and the
// (character, scan code) key events: characters in code page 437 from the layout's text, Ctrl and
// Alt forms, the keypad with and without Num Lock, Shift-Tab, Ctrl-Break from Ctrl with Pause or
// Scroll Lock, Alt with keypad digits. It keeps the state of the modifier and lock keys itself.
class PhysicalKeyboard {
 public:
  explicit PhysicalKeyboard(KeyboardSink& sink) : sink_(sink) {}

  void handle(const PhysicalKeyEvent& event);
  // Releases every key still held, as their breaks: for a window or page that lost the focus.
  void releaseAll();
  // The lock keys' state as the window system knows it, at start and when the focus comes back.
  void setLocks(bool capsLock, bool numLock);

 private:
  KeyboardSink& sink_;
  // The implementation keeps here which keys are down, the locks and an Alt-keypad number.
};

}  // namespace cavedart::platform
