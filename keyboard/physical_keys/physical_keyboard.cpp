#include "keyboard/physical_keys/physical_keyboard.hpp"

#include <algorithm>
#include <array>

#include "keyboard/physical_keys/usb_hid_keys.hpp"
#include "pc_text/code_page_437.hpp"

namespace cavedart::platform {
namespace {

// What the keys beside the PC key table send.
constexpr std::array<std::uint8_t, 4> printScreenMake = {0xE0, 0x2A, 0xE0, 0x37};
constexpr std::array<std::uint8_t, 4> printScreenBreak = {0xE0, 0xB7, 0xE0, 0xAA};
constexpr std::uint8_t nonUsBackslashMake = 0x56;
constexpr std::uint8_t breakBit = 0x80;

constexpr KeyStroke ctrlPrintScreenStroke{0, 0x72, true};

constexpr std::array<Key, 10> keypadDigits = {Key::keypad0, Key::keypad1, Key::keypad2, Key::keypad3,
                                              Key::keypad4, Key::keypad5, Key::keypad6, Key::keypad7,
                                              Key::keypad8, Key::keypad9};

std::optional<int> keypadDigitOf(Key key) {
  auto found = std::find(keypadDigits.begin(), keypadDigits.end(), key);
  if (found == keypadDigits.end()) return std::nullopt;
  return static_cast<int>(found - keypadDigits.begin());
}

bool isModifierOrLock(Key key) {
  switch (key) {
    case Key::leftShift:
    case Key::rightShift:
    case Key::leftCtrl:
    case Key::rightCtrl:
    case Key::leftAlt:
    case Key::rightAlt:
    case Key::capsLock:
    case Key::numLock:
    case Key::scrollLock:
      return true;
    default:
      return false;
  }
}

// An Alt number lives on through the keypad digits and the modifier and lock keys; any other key's
// press ends it unused, as the keyboard service drops it.
bool keepsAltNumber(std::optional<Key> key) {
  return key && (isModifierOrLock(*key) || keypadDigitOf(*key));
}

}  // namespace

void PhysicalKeyboard::handle(const PhysicalKeyEvent& event) {
  std::optional<Key> key = keyOfUsage(event.usage);
  if (event.action != KeyAction::release && !keepsAltNumber(key)) altNumber_.reset();
  if (event.usage == usage::pause) {
    pause(event.action);
  } else if (event.usage == usage::printScreen) {
    printScreen(event.action);
  } else if (event.usage == usage::nonUsBackslash) {
    nonUsBackslash(event);
  } else if (key && event.action == KeyAction::release) {
    release(*key);
  } else if (key) {
    press(*key, event);
  }
}

void PhysicalKeyboard::releaseAll() {
  altNumber_.reset();
  for (int index = 0; index < keyCount; ++index) {
    if (down_.test(static_cast<std::size_t>(index))) sendBreak(sink_, static_cast<Key>(index));
  }
  down_.reset();
  printScreen(KeyAction::release);
  nonUsBackslash(PhysicalKeyEvent{usage::nonUsBackslash, KeyAction::release});
}

void PhysicalKeyboard::setLocks(bool capsLock, bool numLock) {
  capsLock_ = capsLock;
  numLock_ = numLock;
}

void PhysicalKeyboard::press(Key key, const PhysicalKeyEvent& event) {
  Modifiers held = modifiers();
  // Scroll Lock is the Break key with Ctrl, which sends its make and break at once and never repeats
  if (key == Key::scrollLock && (held & modifier::ctrl) && !isDown(key)) {
    if (event.action == KeyAction::press) sendCtrlBreak(sink_);
    return;
  }
  if (event.action == KeyAction::press && key == Key::capsLock) capsLock_ = !capsLock_;
  if (event.action == KeyAction::press && key == Key::numLock) numLock_ = !numLock_;
  down_.set(static_cast<std::size_t>(key));
  sendMake(sink_, key);
  if (std::optional<int> digit = keypadDigitOf(key); digit && (held & modifier::alt)) {
    // the number is kept in a byte, so it is the typed number modulo 256
    altNumber_ = static_cast<std::uint8_t>(altNumber_.value_or(0) * 10 + *digit);
    return;
  }
  type(key, event.text);
}

void PhysicalKeyboard::release(Key key) {
  // a release without its press (a key held since before the window had the focus) has nothing to break
  if (!isDown(key)) return;
  down_.reset(static_cast<std::size_t>(key));
  sendBreak(sink_, key);
  bool altKey = key == Key::leftAlt || key == Key::rightAlt;
  if (altKey && !isDown(Key::leftAlt) && !isDown(Key::rightAlt)) endAltNumber();
}

void PhysicalKeyboard::type(Key key, char32_t text) {
  Modifiers held = modifiers();
  std::optional<KeyStroke> own =
      keyStrokeOf(key, static_cast<Modifiers>(held & ~(modifier::ctrl | modifier::alt)));
  if (own && typesCharacter(*own) && layoutTypes(text, own->character)) {
    typeText(text, own->scanCode);
  } else if (std::optional<KeyStroke> stroke = keyStrokeOf(key, held)) {
    sink_.keyStroke(*stroke);
  }
}

bool PhysicalKeyboard::layoutTypes(char32_t text, std::optional<std::uint8_t> own) const {
  if (text < 0x20 || text == 0x7F) return false;
  if (!(modifiers() & (modifier::ctrl | modifier::alt))) return true;
  bool altGr = isDown(Key::rightAlt) && !isDown(Key::leftAlt);
  return altGr && codePage437Of(text) != own;
}

void PhysicalKeyboard::typeText(char32_t text, std::uint8_t scanCode) {
  if (std::optional<std::uint8_t> character = codePage437Of(text)) {
    sink_.keyStroke(characterStroke(*character, scanCode));
  }
}

void PhysicalKeyboard::pause(KeyAction action) {
  // the key sends all of it at its press, and nothing at its release or while held
  if (action != KeyAction::press) return;
  if (modifiers() & modifier::ctrl) {
    sendCtrlBreak(sink_);
  } else {
    sendPause(sink_);
  }
}

void PhysicalKeyboard::printScreen(KeyAction action) {
  if (action == KeyAction::release) {
    if (!printScreenDown_) return;
    printScreenDown_ = false;
    for (std::uint8_t byte : printScreenBreak) sink_.scanByte(byte);
    return;
  }
  printScreenDown_ = true;
  for (std::uint8_t byte : printScreenMake) sink_.scanByte(byte);
  // alone or with Shift it prints the screen, with Alt it is the system request: no key event
  Modifiers held = modifiers();
  if ((held & modifier::ctrl) && !(held & modifier::alt)) sink_.keyStroke(ctrlPrintScreenStroke);
}

void PhysicalKeyboard::nonUsBackslash(const PhysicalKeyEvent& event) {
  if (event.action == KeyAction::release) {
    if (!nonUsBackslashDown_) return;
    nonUsBackslashDown_ = false;
    sink_.scanByte(nonUsBackslashMake | breakBit);
    return;
  }
  nonUsBackslashDown_ = true;
  sink_.scanByte(nonUsBackslashMake);
  if (layoutTypes(event.text, std::nullopt)) typeText(event.text, nonUsBackslashMake);
}

void PhysicalKeyboard::endAltNumber() {
  // the service queues no 0, which would read as Ctrl-Break
  if (altNumber_ && *altNumber_ != 0) sink_.keyStroke(characterStroke(*altNumber_, 0));
  altNumber_.reset();
}

Modifiers PhysicalKeyboard::modifiers() const {
  Modifiers held = modifier::none;
  if (isDown(Key::leftShift) || isDown(Key::rightShift)) held |= modifier::shift;
  if (isDown(Key::leftCtrl) || isDown(Key::rightCtrl)) held |= modifier::ctrl;
  if (isDown(Key::leftAlt) || isDown(Key::rightAlt)) held |= modifier::alt;
  if (capsLock_) held |= modifier::capsLock;
  if (numLock_) held |= modifier::numLock;
  return held;
}

}  // namespace cavedart::platform
