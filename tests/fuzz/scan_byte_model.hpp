#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/keyboard_device.hpp"

namespace cavedart::fuzz {

inline void check(bool condition) {
  if (!condition) std::abort();
}

// Checks the scan bytes as a PC keyboard would send them: 0xE0 only before a code, every break after a
// make of the same key, Pause's 0xE1 group as a press and release at once, and no key stroke in the
// middle of a key's bytes.
class ScanByteModel final : public platform::KeyboardSink {
 public:
  void scanByte(std::uint8_t byte) override {
    if (pauseBytesLeft_ > 0) {
      --pauseBytesLeft_;
      return;
    }
    if (byte == 0xE1) {
      check(!prefixed_);
      pauseBytesLeft_ = 2;
      return;
    }
    if (byte == 0xE0) {
      check(!prefixed_);
      prefixed_ = true;
      return;
    }
    bool& down = down_[prefixed_ ? 1 : 0][byte & 0x7F];
    if (byte & 0x80) {
      check(down);
      down = false;
    } else {
      down = true;
    }
    prefixed_ = false;
  }
  void keyStroke(const platform::KeyStroke& stroke) override {
    check(betweenBytes());
    if (stroke.character == 0 && stroke.scanCode == 0) ctrlBreakSeen_ = true;
    lastStroke_ = stroke;
  }

  bool betweenBytes() const { return !prefixed_ && pauseBytesLeft_ == 0; }
  bool noneDown() const {
    for (const auto& set : down_) {
      for (bool down : set) {
        if (down) return false;
      }
    }
    return true;
  }
  bool ctrlBreakSeen() const { return ctrlBreakSeen_; }
  const platform::KeyStroke& lastStroke() const { return lastStroke_; }

 private:
  bool prefixed_ = false;
  int pauseBytesLeft_ = 0;
  bool ctrlBreakSeen_ = false;
  platform::KeyStroke lastStroke_;
  std::array<std::array<bool, 128>, 2> down_{};
};

}  // namespace cavedart::fuzz
