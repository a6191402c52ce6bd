// Arbitrary physical key events, lost focus and lock states: every break must follow a make of the same
// key, 0xE0 must come only before a code, and after the focus is lost no key may be left down.
// Input: 5-byte events [usage low, usage high, action, text low, text high]; action % 5 is press, repeat,
// release, release all, set the locks (from bits 3 and 4); bit 7 adds 0x10000 to the text.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/physical_keys/physical_keyboard.hpp"

namespace {

using cavedart::platform::KeyAction;
using cavedart::platform::KeyboardSink;
using cavedart::platform::KeyStroke;

void check(bool condition) {
  if (!condition) std::abort();
}

// The keys down as the bytes tell them; Pause's 0xE1 group is a press and release at once.
class ScanByteModel final : public KeyboardSink {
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
  void keyStroke(const KeyStroke&) override { check(betweenBytes()); }

  bool betweenBytes() const { return !prefixed_ && pauseBytesLeft_ == 0; }
  bool noneDown() const {
    for (const auto& set : down_) {
      for (bool down : set) {
        if (down) return false;
      }
    }
    return true;
  }

 private:
  bool prefixed_ = false;
  int pauseBytesLeft_ = 0;
  std::array<std::array<bool, 128>, 2> down_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScanByteModel model;
  cavedart::platform::PhysicalKeyboard keyboard(model);
  for (; size >= 5; data += 5, size -= 5) {
    auto usage = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    char32_t text = static_cast<char32_t>(data[3] | data[4] << 8 | (data[2] & 0x80) << 9);
    switch (data[2] % 5) {
      case 0:
        keyboard.handle({usage, KeyAction::press, text});
        break;
      case 1:
        keyboard.handle({usage, KeyAction::repeat, text});
        break;
      case 2:
        keyboard.handle({usage, KeyAction::release, text});
        break;
      case 3:
        keyboard.releaseAll();
        check(model.noneDown());
        break;
      default:
        keyboard.setLocks((data[2] & 0x08) != 0, (data[2] & 0x10) != 0);
        break;
    }
    check(model.betweenBytes());
  }
  keyboard.releaseAll();
  check(model.noneDown());
  return 0;
}
