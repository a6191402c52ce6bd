#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

#include "platform/keyboard_device.hpp"

namespace cavedart::platform {

inline std::ostream& operator<<(std::ostream& out, const KeyStroke& stroke) {
  return out << "(" << int(stroke.character) << ", " << int(stroke.scanCode) << (stroke.enhanced ? ", e" : "")
             << ")";
}

// Keeps what a key decoder sent, scan bytes and key events apart.
class KeySinkRecorder final : public KeyboardSink {
 public:
  void scanByte(std::uint8_t byte) override { scanBytes.push_back(byte); }
  void keyStroke(const KeyStroke& stroke) override { strokes.push_back(stroke); }

  std::vector<std::uint8_t> scanBytes;
  std::vector<KeyStroke> strokes;
};

inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// A key event of the enhanced service.
inline KeyStroke stroke(int character, int scanCode) {
  return KeyStroke{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scanCode), true};
}

}  // namespace cavedart::platform
