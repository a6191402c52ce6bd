#pragma once

#include <cstdint>

#include "platform/keyboard_device.hpp"

namespace cavedart::platform::terminal {

// Between the key decoder and the queue: Ctrl-Z asks for the program to be suspended, as the
// terminal's own job control would, and is never a key of the game; everything else goes on.
class SuspendKey final : public KeyboardSink {
 public:
  explicit SuspendKey(KeyboardSink& next) : next_(next) {}

  void scanByte(std::uint8_t byte) override { next_.scanByte(byte); }
  void keyStroke(const KeyStroke& stroke) override;

  // Whether Ctrl-Z came since the last call.
  bool takeRequest();

 private:
  KeyboardSink& next_;
  bool requested_ = false;
};

}  // namespace cavedart::platform::terminal
