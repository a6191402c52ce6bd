#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/keyboard_device.hpp"
#include "platform/standard_streams.hpp"
#include "runtime/start_program.hpp"

namespace cavedart {

// One event of the key queue: a character 1..255, a key without a character by its scan code, or
// Ctrl-Break.
struct KeyEvent {
  enum class Kind : std::uint8_t { character, extendedKey, ctrlBreak };
  Kind kind = Kind::character;
  std::uint8_t code = 0;  // the character code or the scan code; 0 for Ctrl-Break

  static constexpr KeyEvent character(std::uint8_t c) { return {Kind::character, c}; }
  static constexpr KeyEvent extendedKey(std::uint8_t scanCode) { return {Kind::extendedKey, scanCode}; }
  static constexpr KeyEvent ctrlBreak() { return {Kind::ctrlBreak, 0}; }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The event a stroke of the keyboard service stands for.
KeyEvent keyEventOf(const platform::KeyStroke& stroke);

// Whether the extended key with this scan code is one the keyboard knows; the others are dropped
// when they are taken from the queue.
bool inKeyTable(std::uint8_t scanCode);

// The last byte the keyboard sent and the queue of key events, fed by the platform whenever the
// program samples or reads the keyboard.
class Keyboard final : private platform::KeyboardSink {
 public:
  // Far more than a line can hold; beyond it a flood of keys (a huge paste, or keys nobody reads while
  // standard input is redirected) is dropped rather than kept without bound.
  static constexpr std::size_t queueCapacity_events = 4096;

  Keyboard(platform::KeyboardDevice& device, platform::StandardStreams& streams,
           const ConsoleRedirected& redirected);

  // The last scan byte; takes nothing out of the queue.
  std::uint8_t sampleScanCode();
  // The next key as 0, 1 or 2 bytes; at the console it never waits.
  std::string readKey();
  // Every waiting key event is thrown away.
  void discardTypeAhead();
  // Waits for one key from the console, without echo.
  void waitForKey();

  // What the line editor reads the console through.
  bool eventWaiting();
  // Blocks on the platform, never spinning, until an event waits.
  void waitForEvent();
  // The first waiting event, unknown extended keys included; nothing when the queue is empty.
  std::optional<KeyEvent> takeEvent();

  bool inputRedirected() const { return redirected_.input; }
  // The next byte of redirected standard input; nothing at its end.
  std::optional<std::uint8_t> readInputByte() { return streams_.readInputByte(); }

 private:
  void scanByte(std::uint8_t byte) override { lastScanByte_ = byte; }
  void keyStroke(const platform::KeyStroke& stroke) override;

  platform::KeyboardDevice& device_;
  platform::StandardStreams& streams_;
  const ConsoleRedirected& redirected_;
  std::uint8_t lastScanByte_;
  std::deque<KeyEvent> queue_;
};

}  // namespace cavedart
