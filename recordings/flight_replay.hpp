#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/keyboard_device.hpp"
#include "platform/standard_streams.hpp"
#include "recordings/flight_reader.hpp"

namespace cavedart::platform::recording {

// The game asked for something other than what the recording holds next: it was not made by this game.
class ReplayMismatch : public std::runtime_error {
 public:
  ReplayMismatch(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// A recorded flight played back as the keyboard and standard input of the game. The host's keyboard
// still paces it (each sample waits for the host's frame) and is watched for Escape, which ends the
// replay with status 0, also through a long run of polls or of standard input; nothing else the
// player does reaches the game. A wait for input lasts the
// recorded time, counted in the host's frames at the recorded pace. When the recording runs out, the
// program ends with HostEnded and the recorded exit status.
class FlightReplay final : public KeyboardDevice, public StandardStreams {
 public:
  // The flight must outlive the replay.
  FlightReplay(const Flight& flight, KeyboardDevice& keyboard, StandardStreams& streams);

  std::uint8_t startScanByte() const override { return flight_.header.startScanByte; }
  void poll(KeyboardSink& sink) override;
  void pollAtSample(KeyboardSink& sink) override;
  void waitForInput() override;

  bool inputIsConsole() const override { return !flight_.header.inputRedirected; }
  bool outputIsConsole() const override { return !flight_.header.outputRedirected; }
  std::optional<std::uint8_t> readInputByte() override;
  // Where the recorded game's output went, whatever this program's own standard output is: on the
  // console, or to a redirected standard output (and nowhere where this program's is the console).
  void writeOutputByte(std::uint8_t byte) override;

 private:
  // Sees the player's keys for Escape and throws them away.
  class EscapeWatch final : public KeyboardSink {
   public:
    void scanByte(std::uint8_t byte) override;
    void keyStroke(const KeyStroke& stroke) override;
    bool seen = false;
  };

  // The next step that is not a wait; the waits passed over add to the time the next wait lasts.
  const FlightStep* next();
  void advance();
  void stopIfAsked();
  [[noreturn]] void endOfRecording() const;
  [[noreturn]] void mismatch(const char* asked) const;

  const Flight& flight_;
  KeyboardDevice& keyboard_;
  StandardStreams& streams_;
  EscapeWatch watch_;
  FlightSteps steps_;
  std::uint32_t usedOfStep_ = 0;      // of a run of samples or bytes
  std::uint32_t emptyPolls_ = 0;      // since the last sample, byte or strokes
  std::uint32_t bytesSinceLook_ = 0;  // of standard input, since the host was last looked at
  std::int64_t wait_ms_ = 0;          // still to wait
  bool waitPending_ = false;          // a recorded wait is still to be waited
};

}  // namespace cavedart::platform::recording
