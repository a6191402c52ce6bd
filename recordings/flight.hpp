#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/keyboard_device.hpp"

namespace cavedart::platform::recording {

// The newest form of the text this program writes and reads; older forms stay readable.
inline constexpr int flightFormat = 1;
// The most a recording may hold: the writer stops short of it and the reader refuses more, so the
// reader's memory stays within a small multiple of it.
inline constexpr std::size_t longestRecording_bytes = 64 << 20;
// The most key strokes one sample or poll brings: as many as the keyboard's queue holds and hands over
// at once. The reader refuses more, so that what it holds of a line stays small.
inline constexpr std::size_t mostStrokes = 4096;
// The longest a wait, or waits in a row, may last (about 31 years): sums of waits stop there, so no
// arithmetic on them can overflow.
inline constexpr std::int64_t longestWait_ms = 1'000'000'000'000;

// What a recording says about the game before its first step.
struct FlightHeader {
  std::string programVersion;                  // no control characters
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

struct FlightProblem;
class Flight;
std::variant<Flight, FlightProblem> readFlight(std::string_view text);

// A whole recording as read back. Its steps stay in the text they were read from and are read again,
// one at a time, as FlightSteps walks them: a flight takes little more memory than its text, however
// many steps that text stands for.
class Flight {
 public:
  FlightHeader header;
  int endStatus = 0;

 private:
  friend class FlightSteps;
  friend std::variant<Flight, FlightProblem> readFlight(std::string_view text);
  friend std::vector<std::uint64_t> flightLengths(const Flight& flight);
  std::string body_;     // the lines after the header, every one of them read once already
  int linesBefore_ = 0;  // the lines before the body
};

// A recording that cannot be read: the line (counted from 1) and what is wrong there.
struct FlightProblem {
  int line = 0;
  std::string message;
  friend bool operator==(const FlightProblem&, const FlightProblem&) = default;
};

}  // namespace cavedart::platform::recording
