#include "keyboard/pc_keyboard/keyboard_pause.hpp"

#include <utility>

namespace cavedart::platform {
namespace {

constexpr std::uint8_t extendedPrefix = 0xE0;
constexpr std::uint8_t pausePrefix = 0xE1;
constexpr std::uint8_t breakBit = 0x80;
constexpr std::uint8_t pauseMake = 0x45;  // after 0xE1 0x1D

// The keys the service only notes the state of: they never end a pause. After 0xE0 also the Shift
// makes a grey key sends ahead of itself.
bool isShiftOrLock(std::uint8_t make, bool extended) {
  switch (make) {
    case 0x1D:  // Ctrl
    case 0x2A:  // left Shift
    case 0x36:  // right Shift
    case 0x38:  // Alt
      return true;
    case 0x3A:  // Caps Lock
    case 0x45:  // Num Lock
    case 0x46:  // Scroll Lock; after 0xE0 it is Break, which ends a pause
      return !extended;
    default:
      return false;
  }
}

}  // namespace

void KeyboardPause::scanByte(std::uint8_t byte) {
  next_.scanByte(byte);
  if (pauseBytesLeft_ > 0) {
    --pauseBytesLeft_;
    if (pauseBytesLeft_ == 0 && byte == pauseMake) press(true);
    return;
  }
  if (byte == pausePrefix) {
    pauseBytesLeft_ = 2;
    extendedNext_ = false;
    return;
  }
  if (byte == extendedPrefix) {
    extendedNext_ = true;
    return;
  }
  bool extended = std::exchange(extendedNext_, false);
  if ((byte & breakBit) != 0) return;
  // Another key's press: the one that ended a pause has brought its key events.
  swallowing_ = false;
  if (!isShiftOrLock(byte, extended)) press(false);
}

void KeyboardPause::keyStroke(const KeyStroke& stroke) {
  if (paused_ || swallowing_) return;
  next_.keyStroke(stroke);
}

void KeyboardPause::press(bool pauseKey) {
  swallowing_ = false;
  if (!paused_) {
    paused_ = pauseKey;
    return;
  }
  // The Pause key too ends a pause, so that it and the controls that stand for it work both ways.
  paused_ = false;
  swallowing_ = true;
}

}  // namespace cavedart::platform
