#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include "keyboard/pc_keyboard/pc_keys.hpp"
#include "platform/keyboard_device.hpp"

namespace cavedart::platform {

enum class KeyAction { press, repeat, release };

// One event of a physical key as a window system reports it.
//
// What a host passes as `text`, with every press and repeat (a release's text is not read):
// - the one character the keyboard layout produced with the key, as it produced it: with Shift, Caps
//   Lock, AltGr, a dead key before it, and also where Ctrl or Alt is held (pass it all the same; the
//   keyboard decides whether the PC's own Ctrl or Alt form wins);
// - SDL: the first code point of the SDL_TEXTINPUT that directly follows the SDL_KEYDOWN (look ahead
//   with SDL_PeepEvents); 0 when the next event is anything else;
// - a browser: KeyboardEvent.key when it is a single code point (" " for Space, "7" from the keypad
//   with Num Lock), 0 when it is a name ("Enter", "Tab", "Backspace", "Escape", "ArrowUp", "Dead",
//   "Unidentified", ...);
// - 0 for a key that produced nothing. A control code (below 32, or 127) counts as nothing, so Enter,
//   Tab, Backspace and Escape give the PC's codes whatever is passed.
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
//
// The layout's text gives the character where the key types one on the PC and neither Ctrl nor Alt is
// held, or where right Alt (AltGr) is held without left Alt and the text is not the key's own
// character (on a layout without AltGr, right Alt is plain Alt and the layout gives the key's own
// character: then the Alt form wins). A text outside code page 437 queues nothing; the scan bytes are
// sent all the same. Keys the PC lacks send nothing, except the 102-key board's extra key (set-1 0x56),
// which types only the layout's text.
class PhysicalKeyboard {
 public:
  explicit PhysicalKeyboard(KeyboardSink& sink) : sink_(sink) {}

  void handle(const PhysicalKeyEvent& event);
  // Releases every key still held, as their breaks: for a window or page that lost the focus.
  void releaseAll();
  // The lock keys' state as the window system knows it, at start and when the focus comes back. Not
  // with a lock key's own press, which toggles its lock here.
  void setLocks(bool capsLock, bool numLock);

 private:
  void press(Key key, const PhysicalKeyEvent& event);
  void release(Key key);
  void type(Key key, char32_t text);
  // Whether the layout's text gives the character rather than the PC's table; `own` is what the key
  // types on the PC without Ctrl and Alt, none for a key beyond the PC's table.
  bool layoutTypes(char32_t text, std::optional<std::uint8_t> own) const;
  void typeText(char32_t text, std::uint8_t scanCode);
  void pause(KeyAction action);
  void printScreen(KeyAction action);
  void nonUsBackslash(const PhysicalKeyEvent& event);
  void endAltNumber();

  bool isDown(Key key) const { return down_.test(static_cast<std::size_t>(key)); }
  Modifiers modifiers() const;

  KeyboardSink& sink_;
  std::bitset<keyCount> down_;
  bool printScreenDown_ = false;
  bool nonUsBackslashDown_ = false;
  bool capsLock_ = false;
  bool numLock_ = false;
  // The character code typed so far with Alt held on the keypad digits; none before the first digit.
  std::optional<std::uint8_t> altNumber_;
};

}  // namespace cavedart::platform
