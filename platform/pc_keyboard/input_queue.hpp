#pragma once

#include <cstdint>
#include <vector>

#include "platform/keyboard_device.hpp"

namespace cavedart::platform {

// What the key decoder sent, kept until the program polls. The scan bytes wait for the program's next
// sample, so that a key pressed and released between two samples is seen by one of them.
class InputQueue final : public KeyboardSink {
 public:
  void scanByte(std::uint8_t byte) override { scanBytes_.push_back(byte); }
  void keyStroke(const KeyStroke& stroke) override { strokes_.push_back(stroke); }

  // Every waiting key event, in order.
  void deliverStrokes(KeyboardSink& sink);
  // The key events and the scan bytes. Where the last byte is the break of a key whose make came
  // since the last sample, the bytes stop after that make, and the rest waits for the next sample.
  void deliverAtSample(KeyboardSink& sink);

  bool holdsScanByte(std::uint8_t byte) const;

 private:
  std::vector<std::uint8_t> scanBytes_;
  std::vector<KeyStroke> strokes_;
};

}  // namespace cavedart::platform
