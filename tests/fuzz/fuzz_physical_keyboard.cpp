// Arbitrary physical key events, lost focus and lock states: every break must follow a make of the same
// key, 0xE0 must come only before a code, and after the focus is lost no key may be left down.
// Input: 5-byte events [usage low, usage high, action, text low, text high]; action % 5 is press, repeat,
// release, release all, set the locks (from bits 3 and 4); bit 7 adds 0x10000 to the text.
#include <cstdint>

#include "keyboard/physical_keys/physical_keyboard.hpp"
#include "tests/fuzz/scan_byte_model.hpp"

using cavedart::fuzz::check;
using cavedart::fuzz::ScanByteModel;
using cavedart::platform::KeyAction;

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
