#pragma once

#include <cstdint>

namespace cavedart::platform {

// A key event as the PC keyboard service reports it: character code 0 marks a key without a character,
// identified by its scan code; (0, 0) is Ctrl-Break.
struct KeyStroke {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
  bool enhanced = false;  // reported by the enhanced service, where 0xE0 and 0xF0 also mark extended keys
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Receives what the keyboard sent: every scan-code-set-1 byte, and the key events for the queue.
class KeyboardSink {
 public:
  virtual ~KeyboardSink() = default;
  virtual void scanByte(std::uint8_t byte) = 0;
  virtual void keyStroke(const KeyStroke& stroke) = 0;
};

class KeyboardDevice {
 public:
  virtual ~KeyboardDevice() = default;
  // The last byte the keyboard sent before the program began; 0 when there is none.
  virtual std::uint8_t startScanByte() const = 0;
  // Hands over everything that arrived since the last poll, in order. Never waits.
  virtual void poll(KeyboardSink& sink) = 0;
  // The same, when the program samples the last scan byte: a host that paces the game waits here for
  // the next frame's time.
  virtual void pollAtSample(KeyboardSink& sink) = 0;
  // Blocks until input may have arrived, without spinning the processor.
  virtual void waitForInput() = 0;
};

}  // namespace cavedart::platform
