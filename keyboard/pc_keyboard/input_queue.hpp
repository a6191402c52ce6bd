#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/keyboard_device.hpp"

namespace cavedart::platform {

// What the key decoder sent, kept until the program polls. The scan bytes wait for the program's next
// sample, so that a key pressed and released between two samples is seen by one of them. It keeps
// only what a sample can use, the newest scan bytes and when each key was last pressed, so a flood
// of keys costs the same for every byte and never makes it grow.
class InputQueue final : public KeyboardSink {
 public:
  static constexpr std::size_t scanByteCapacity = 64;
  // As many as the keyboard's own queue holds; the newest beyond them are dropped, as it drops them.
  static constexpr std::size_t strokeCapacity = 4096;

  void scanByte(std::uint8_t byte) override;
  void keyStroke(const KeyStroke& stroke) override;

  // Every waiting key event, in order.
  void deliverStrokes(KeyboardSink& sink);
  // The key events and the scan bytes. Where the last byte is the break of a key pressed since the
  // last sample, the bytes stop after that key's make, and the rest waits for the next sample; a
  // repeat of a key already down at the last sample is no press.
  void deliverAtSample(KeyboardSink& sink);

  // Whether the key with this make code (without the 0xE0 prefix) was pressed since the last sample.
  bool pressedSinceSample(std::uint8_t make) const;

 private:
  static constexpr std::size_t keySlots = 256;  // the make codes, and again for those after 0xE0

  std::array<std::uint8_t, scanByteCapacity> ring_{};
  // Bytes are numbered from 1 as they come; a key's numbers are those of its last make and press.
  std::uint64_t received_ = 0;
  std::uint64_t delivered_ = 0;
  std::array<std::uint64_t, keySlots> lastMake_{};
  std::array<std::uint64_t, keySlots> lastPress_{};
  std::bitset<keySlots> down_;
  bool extendedNext_ = false;
  std::size_t newestKey_ = 0;
  bool newestIsBreak_ = false;
  std::vector<KeyStroke> strokes_;
};

}  // namespace cavedart::platform
