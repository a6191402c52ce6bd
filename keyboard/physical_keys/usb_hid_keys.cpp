#include "keyboard/physical_keys/usb_hid_keys.hpp"

#include <array>

namespace cavedart::platform {
namespace {

struct UsageKey {
  std::uint16_t usage;
  Key key;
};

// Every PC key at its usage, in the order of the usages. The keypad (0x54..0x63) and the grey keys
// (0x49..0x52) are apart, as are the left and right Ctrl, Shift and Alt (0xE0..0xE6). The GUI keys, the
// application key and the keys of other national boards have no PC key.
constexpr std::array<UsageKey, keyCount + 1> usageKeys = {{
    {0x04, Key::a},
    {0x05, Key::b},
    {0x06, Key::c},
    {0x07, Key::d},
    {0x08, Key::e},
    {0x09, Key::f},
    {0x0A, Key::g},
    {0x0B, Key::h},
    {0x0C, Key::i},
    {0x0D, Key::j},
    {0x0E, Key::k},
    {0x0F, Key::l},
    {0x10, Key::m},
    {0x11, Key::n},
    {0x12, Key::o},
    {0x13, Key::p},
    {0x14, Key::q},
    {0x15, Key::r},
    {0x16, Key::s},
    {0x17, Key::t},
    {0x18, Key::u},
    {0x19, Key::v},
    {0x1A, Key::w},
    {0x1B, Key::x},
    {0x1C, Key::y},
    {0x1D, Key::z},
    {0x1E, Key::digit1},
    {0x1F, Key::digit2},
    {0x20, Key::digit3},
    {0x21, Key::digit4},
    {0x22, Key::digit5},
    {0x23, Key::digit6},
    {0x24, Key::digit7},
    {0x25, Key::digit8},
    {0x26, Key::digit9},
    {0x27, Key::digit0},
    {0x28, Key::enter},
    {0x29, Key::escape},
    {0x2A, Key::backspace},
    {0x2B, Key::tab},
    {0x2C, Key::space},
    {0x2D, Key::minus},
    {0x2E, Key::equals},
    {0x2F, Key::leftBracket},
    {0x30, Key::rightBracket},
    {0x31, Key::backslash},
    {0x32, Key::backslash},  // the ISO boards' key beside Enter, which the PC sends as backslash's
    {0x33, Key::semicolon},
    {0x34, Key::apostrophe},
    {0x35, Key::grave},
    {0x36, Key::comma},
    {0x37, Key::period},
    {0x38, Key::slash},
    {0x39, Key::capsLock},
    {0x3A, Key::f1},
    {0x3B, Key::f2},
    {0x3C, Key::f3},
    {0x3D, Key::f4},
    {0x3E, Key::f5},
    {0x3F, Key::f6},
    {0x40, Key::f7},
    {0x41, Key::f8},
    {0x42, Key::f9},
    {0x43, Key::f10},
    {0x44, Key::f11},
    {0x45, Key::f12},
    // 0x46 Print Screen and 0x48 Pause send sequences of their own, beside the table
    {0x47, Key::scrollLock},
    {0x49, Key::insert},
    {0x4A, Key::home},
    {0x4B, Key::pageUp},
    {0x4C, Key::deleteKey},
    {0x4D, Key::end},
    {0x4E, Key::pageDown},
    {0x4F, Key::right},
    {0x50, Key::left},
    {0x51, Key::down},
    {0x52, Key::up},
    {0x53, Key::numLock},
    {0x54, Key::keypadDivide},
    {0x55, Key::keypadMultiply},
    {0x56, Key::keypadMinus},
    {0x57, Key::keypadPlus},
    {0x58, Key::keypadEnter},
    {0x59, Key::keypad1},
    {0x5A, Key::keypad2},
    {0x5B, Key::keypad3},
    {0x5C, Key::keypad4},
    {0x5D, Key::keypad5},
    {0x5E, Key::keypad6},
    {0x5F, Key::keypad7},
    {0x60, Key::keypad8},
    {0x61, Key::keypad9},
    {0x62, Key::keypad0},
    {0x63, Key::keypadPeriod},
    // 0x64, the 102-key board's key beside left Shift, also sends a code of its own
    {0xE0, Key::leftCtrl},
    {0xE1, Key::leftShift},
    {0xE2, Key::leftAlt},
    {0xE4, Key::rightCtrl},
    {0xE5, Key::rightShift},
    {0xE6, Key::rightAlt},
}};
static_assert(
    [] {
      std::array<bool, keyCount> found{};
      for (std::size_t index = 0; index < usageKeys.size(); ++index) {
        if (index > 0 && usageKeys[index].usage <= usageKeys[index - 1].usage) return false;
        found[static_cast<int>(usageKeys[index].key)] = true;
      }
      for (bool keyFound : found) {
        if (!keyFound) return false;
      }
      return true;
    }(),
    "every PC key has a usage, and the usages rise");

constexpr std::size_t usageLimit = 0x100;

constexpr std::array<std::optional<Key>, usageLimit> keyAtUsage = [] {
  std::array<std::optional<Key>, usageLimit> keys{};
  for (const UsageKey& row : usageKeys) keys[row.usage] = row.key;
  return keys;
}();

constexpr std::array<std::uint16_t, keyCount> usageOfEachKey = [] {
  std::array<std::uint16_t, keyCount> usages{};
  // backwards, so that of two usages of one key the first is kept
  for (auto row = usageKeys.rbegin(); row != usageKeys.rend(); ++row)
    usages[static_cast<int>(row->key)] = row->usage;
  return usages;
}();

}  // namespace

std::optional<Key> keyOfUsage(std::uint16_t usage) {
  if (usage >= usageLimit) return std::nullopt;
  return keyAtUsage[usage];
}

std::uint16_t usageOfKey(Key key) {
  return usageOfEachKey[static_cast<std::size_t>(key)];
}

}  // namespace cavedart::platform
