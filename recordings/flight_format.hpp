#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/keyboard_device.hpp"

namespace cavedart::platform::recording {

// The newest form of the text this program writes and reads; older forms stay readable.
inline constexpr int flightFormat = 1;

// What a recording says about the game before its first step.
struct FlightHeader {
  std::string programVersion;
  std::int64_t frame_ns = 1'000'000'000 / 18;  // the pace it was played at
  std::uint8_t startScanByte = 0x9C;
  bool inputRedirected = false;
  bool outputRedirected = false;
  friend bool operator==(const FlightHeader&, const FlightHeader&) = default;
};

// What one sample of the scan byte gave the game: the byte, and the key strokes that came with it.
struct Sample {
  std::uint8_t scanByte = 0;
  std::vector<KeyStroke> strokes;
  friend bool operator==(const Sample&, const Sample&) = default;
};

// One step of what the game read, in the order it read it.
struct Samples {  // the same sample this many times in a row
  Sample sample;
  std::uint32_t count = 1;
  friend bool operator==(const Samples&, const Samples&) = default;
};
struct Poll {  // after `emptyPolls` polls that brought nothing, one that brought these strokes
  std::uint32_t emptyPolls = 0;
  std::vector<KeyStroke> strokes;
  friend bool operator==(const Poll&, const Poll&) = default;
};
struct Wait {  // the game waited for input here, this long in all; it ends a flight
  std::int64_t wait_ms = 0;
  friend bool operator==(const Wait&, const Wait&) = default;
};
struct InputBytes {  // bytes of redirected standard input: `byte` this many times
  std::uint8_t byte = 0;
  std::uint32_t count = 1;
  friend bool operator==(const InputBytes&, const InputBytes&) = default;
};
struct InputEnd {  // standard input had no more bytes
  friend bool operator==(const InputEnd&, const InputEnd&) = default;
};
using FlightStep = std::variant<Samples, Poll, Wait, InputBytes, InputEnd>;

// A whole recording as read back; `lines[i]` is the line of the file `steps[i]` came from.
struct Flight {
  FlightHeader header;
  std::vector<FlightStep> steps;
  std::vector<int> lines;
  int endStatus = 0;
};

// A recording that cannot be read: the line (counted from 1) and what is wrong there.
struct FlightProblem {
  int line = 0;
  std::string message;
  friend bool operator==(const FlightProblem&, const FlightProblem&) = default;
};

std::variant<Flight, FlightProblem> readFlight(std::string_view text);

// The frames of each flight, in order: a flight is the samples (those of a byte other than 0, as only
// they make frames) between two waits for input, which the game does only at a prompt.
std::vector<std::uint64_t> flightLengths(const Flight& flight);

// Writes a recording as the game goes, one complete line at a time: runs of the same sample become one
// letter and a count, and each distinct sample is defined once as a letter.
class FlightWriter {
 public:
  using Output = std::function<void(std::string_view line)>;

  FlightWriter(const FlightHeader& header, Output output);

  void sample(const Sample& sample);
  void poll(std::span<const KeyStroke> strokes);  // none: one more poll that brought nothing
  void waited(std::int64_t wait_ms);
  void inputByte(std::uint8_t byte);
  void inputEnd();
  // Writes whatever is still held back, so the output so far is every step so far.
  void flush();
  // The last line; nothing may follow it.
  void end(int status);

 private:
  // Everything held back that comes before a line of another kind.
  void closeRun();
  void flushFrames();
  void flushWait();
  void flushInput();
  void closeInputRun();
  void startLine();
  char letterOf(const Sample& sample);

  Output output_;
  std::string frames_;  // the line of frames being gathered
  std::optional<char> runLetter_;
  std::uint32_t runCount_ = 0;
  std::optional<std::int64_t> wait_ms_;
  std::uint32_t emptyPolls_ = 0;
  std::string inputLine_;
  bool inputLiteral_ = false;  // the line's last word is bytes that more bytes may join
  std::optional<std::uint8_t> inputRunByte_;
  std::uint32_t inputRunCount_ = 0;
  struct Letter {
    char letter;
    Sample sample;
    std::uint64_t lastUse;
  };
  std::vector<Letter> letters_;
  std::uint64_t uses_ = 0;
};

}  // namespace cavedart::platform::recording
