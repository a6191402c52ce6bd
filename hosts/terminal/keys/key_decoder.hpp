#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "hosts/terminal/keys/escape_sequences.hpp"
#include "hosts/terminal/keys/release_inference.hpp"
#include "hosts/terminal/keys/width_probe.hpp"
#include "keyboard/pc_keyboard/pc_keys.hpp"
#include "platform/keyboard_device.hpp"

namespace cavedart::platform::terminal {

// Turns the bytes a terminal sends into what a PC keyboard sends: the scan-code-set-1 bytes (make,
// break = make | 0x80, 0xE0 before both for the grey keys) through sink.scanByte, and the key events
// through sink.keyStroke. A press and every repeat give a key event; a release gives only its break.
//
// It reads no clock and no file: the caller passes the time with every call. Feed bytes as soon as
// they are read, and call advanceTo(now) before each sample of the last scan byte and whenever
// deadline_ms() has passed, so that a lone ESC becomes Escape and inferred releases are sent.
//
// Without release reporting, a key's release is inferred from its repeats stopping (ReleaseTiming).
// Plain bytes (text, control codes) never bring a release, so they are inferred in both modes.
class KeyDecoder {
 public:
  // A lone ESC is the Escape key, and an unfinished sequence is dropped, when no byte follows within
  // this time.
  static constexpr std::int64_t escape_wait_ms = 50;

  explicit KeyDecoder(KeyboardSink& sink, ReleaseTiming timing = {});

  // The terminal has the keyboard protocol with key releases, enabled with flags 1|2|8 (and 16):
  // sequences that state no event type are presses whose release will be reported.
  void setReleaseReporting(bool on) { releaseReporting_ = on; }

  void feed(std::span<const std::uint8_t> bytes, std::int64_t now_ms);
  // Timeouts due by now_ms: a lone ESC becomes Escape, inferred releases are sent.
  void advanceTo(std::int64_t now_ms);
  // When advanceTo next has something to do; none while nothing waits.
  std::optional<std::int64_t> deadline_ms() const;

  // The replies to the start-up query, taken out of the input and never turned into keys.
  std::optional<int> keyboardProtocolFlags() const { return protocolFlags_; }  // CSI ? FLAGS u
  bool deviceAttributesSeen() const { return deviceAttributesSeen_; }          // CSI ? ... c
  // The next cursor position report (CSI ROW ; COLUMN R) is the answer to the width probe, not a key.
  void awaitCursorReport(bool awaited) { cursorReportAwaited_ = awaited; }
  std::optional<CursorPosition> cursorReport() const { return cursorReport_; }
  // Whether the terminal said it lost the focus since the last call.
  bool takeFocusLoss() { return std::exchange(focusLost_, false); }

 private:
  static constexpr std::size_t maxPending = 64;

  void take(std::uint8_t byte, std::int64_t now_ms);
  void decodePending(std::int64_t now_ms);
  // Returns false while the character needs more bytes.
  bool decodeUtf8(std::int64_t now_ms);
  void resolveTimedOut(std::int64_t now_ms);
  // When the bytes waiting for the rest of their sequence time out; none while none wait.
  std::optional<std::int64_t> pendingDeadline_ms() const;
  void consume(std::size_t count);

  void deliverSequence(const KeyReport& report, std::int64_t now_ms);
  void arrive(const KeyReport& report, std::int64_t now_ms);
  void arriveAscii(std::uint8_t code, Modifiers extra, std::int64_t now_ms);
  void protocolEvent(const KeyReport& report, KeyEventType event);
  void pauseKey(const KeyReport& report, KeyEventType event);
  void makeKey(Key key);
  void breakKey(Key key);
  void typeKey(const KeyReport& report);
  void typeText(char32_t codePoint, std::uint8_t scanCode);

  KeyboardSink& sink_;
  ReleaseInference inference_;
  bool releaseReporting_ = false;
  std::array<std::uint8_t, maxPending> pending_{};
  std::size_t pendingLength_ = 0;
  std::int64_t lastPendingByte_ms_ = 0;
  bool skippingOverlong_ = false;  // the rest of a sequence too long to keep, with the same deadline
  std::bitset<keyCount> down_;
  std::optional<int> protocolFlags_;
  bool deviceAttributesSeen_ = false;
  bool cursorReportAwaited_ = false;
  std::optional<CursorPosition> cursorReport_;
  bool focusLost_ = false;
};

}  // namespace cavedart::platform::terminal
