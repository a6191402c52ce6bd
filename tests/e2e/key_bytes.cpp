/*
 * Turns a key event into the bytes a terminal would send, choosing between the legacy form and the
 * kitty keyboard protocol's escape sequences. keyBytes() first settles whether the pushed flags
 * apply to this event at all, then treats arrows apart from the keys sent by code number, and
 * falls back on legacyBytes() where no sequence is called for. No state is kept, so the caller
 * passes the flags in force at that moment.
 */
#include "tests/e2e/key_bytes.hpp"

namespace cavedart::e2e {
namespace {

constexpr int disambiguate = 1;
constexpr int reportEvents = 2;
constexpr int reportAllKeys = 8;
constexpr int reportText = 16;

char arrowFinal(TestKey key) {
  switch (key) {
    case TestKey::up:
      return 'A';
    case TestKey::down:
      return 'B';
    case TestKey::right:
      return 'C';
    default:
      return 'D';
  }
}

bool isArrow(TestKey key) {
  return key == TestKey::up || key == TestKey::down || key == TestKey::left || key == TestKey::right;
}

std::string legacyBytes(KeyPress key) {
  if (isArrow(key.key)) return std::string("\x1b[") + arrowFinal(key.key);
  switch (key.key) {
    case TestKey::escape:
      return "\x1b";
    case TestKey::enter:
      return "\r";
    case TestKey::ctrlC:
      return "\x03";
    default:
      return std::string(1, key.character);
  }
}

// The event field: a press is left out, as kitty does, unless a modifier is written anyway.
std::string eventSuffix(KeyAction action) {
  switch (action) {
    case KeyAction::press:
      return "";
    case KeyAction::repeat:
      return ":2";
    default:
      return ":3";
  }
}

}  // namespace

std::string keyBytes(KeyPress key, KeyAction action, KeyboardProtocol protocol, int keyboardFlags) {
  const bool withProtocol = protocol == KeyboardProtocol::releases && keyboardFlags != 0;
  // A legacy repeat looks just like another press, and a release cannot be seen at all.
  if (!withProtocol) return action == KeyAction::release ? "" : legacyBytes(key);
  const bool events = (keyboardFlags & reportEvents) != 0;
  if (action != KeyAction::press && !events) return action == KeyAction::release ? "" : legacyBytes(key);

  if (isArrow(key.key)) {
    // foot's long form, with the event type always written out
    const std::string event = events ? (action == KeyAction::press ? ":1" : eventSuffix(action)) : "";
    return std::string("\x1b[1;1") + event + arrowFinal(key.key);
  }
  int code = 0;
  int modifiers = 1;
  bool producesText = false;
  switch (key.key) {
    case TestKey::escape:
      code = 27;
      break;
    case TestKey::enter:
      code = 13;
      break;
    case TestKey::ctrlC:
      code = 'c';
      // Modifiers are sent as 1 plus their bits, and Ctrl is 4.
      modifiers = 5;
      break;
    default:
      code = static_cast<unsigned char>(key.character);
      producesText = true;
      break;
  }
  // Without the all-keys flag, Enter and letters keep their legacy bytes, so their releases go
  // unreported.
  const bool asSequence = (keyboardFlags & reportAllKeys) != 0 ||
                          (key.key == TestKey::escape && (keyboardFlags & disambiguate) != 0) ||
                          key.key == TestKey::ctrlC;
  if (!asSequence) return action == KeyAction::release ? "" : legacyBytes(key);

  std::string bytes = "\x1b[" + std::to_string(code);
  const bool withText = producesText && action != KeyAction::release && (keyboardFlags & reportText) != 0;
  // With flags 27, y is sent as ESC[121;;121u when pressed, ESC[121;1:2;121u when repeated and
  // ESC[121;1:3u when released; the empty field keeps the text third.
  if (modifiers != 1 || action != KeyAction::press) {
    bytes.append(";").append(std::to_string(modifiers)).append(eventSuffix(action));
  } else if (withText) {
    bytes += ";";
  }
  if (withText) bytes.append(";").append(std::to_string(code));
  return bytes.append("u");
}

}  // namespace cavedart::e2e
