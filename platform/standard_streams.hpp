#pragma once

#include <cstdint>
#include <optional>

namespace cavedart::platform {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // A stream is the console only when it is the very terminal the program runs on.
  virtual bool inputIsConsole() const = 0;
  virtual bool outputIsConsole() const = 0;
  // Waits for the next byte of standard input; nothing at its end.
  virtual std::optional<std::uint8_t> readInputByte() = 0;
  virtual void writeOutputByte(std::uint8_t byte) = 0;
  // A byte shown as the console shows standard output, whatever standard output is: what a replay
  // writes where the recorded game's output was the console. Where there is no console of its own, it
  // is standard output.
  virtual void writeConsoleByte(std::uint8_t byte) { writeOutputByte(byte); }
};

}  // namespace cavedart::platform
