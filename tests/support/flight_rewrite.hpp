#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "recordings/flight_reader.hpp"
#include "recordings/flight_writer.hpp"

namespace cavedart::test_support {

// A flight as read back, written again step by step: for the round trips of the writer and the reader.
inline std::string rewritten(const platform::recording::Flight& flight) {
  using namespace platform::recording;
  std::string text;
  FlightWriter writer(flight.header, [&](std::string_view line) { text += line; });
  for (FlightSteps steps(flight); const FlightStep* step = steps.current(); steps.advance()) {
    if (const auto* run = std::get_if<Samples>(step)) {
      for (std::uint32_t time = 0; time < run->count; ++time) writer.sample(run->sample);
    } else if (const auto* poll = std::get_if<Poll>(step)) {
      for (std::uint32_t time = 0; time < poll->emptyPolls; ++time) writer.poll({});
      writer.poll(poll->strokes);
    } else if (const auto* wait = std::get_if<Wait>(step)) {
      writer.waited(wait->wait_ms);
    } else if (const auto* bytes = std::get_if<InputBytes>(step)) {
      for (std::uint32_t time = 0; time < bytes->count; ++time) writer.inputByte(bytes->byte);
    } else {
      writer.inputEnd();
    }
  }
  writer.end(flight.endStatus);
  return text;
}

// What the game reads from a flight, one thing at a time, however the text groups it into lines and
// runs: each sample, each poll that brings strokes, the time of waits in a row, each input byte.
class ReadOneByOne {
 public:
  using Sample = platform::recording::Sample;
  using Poll = platform::recording::Poll;
  struct Waited {
    std::int64_t wait_ms;
    friend bool operator==(const Waited&, const Waited&) = default;
  };
  struct Byte {
    std::optional<std::uint8_t> byte;  // none: the end of standard input
    friend bool operator==(const Byte&, const Byte&) = default;
  };
  using Thing = std::variant<Sample, Poll, Waited, Byte>;

  explicit ReadOneByOne(const platform::recording::Flight& flight) : steps_(flight) {}

  // The next thing read; none after the last.
  std::optional<Thing> next() {
    using namespace platform::recording;
    std::optional<std::int64_t> waited_ms;
    while (const FlightStep* step = steps_.current()) {
      if (const auto* wait = std::get_if<Wait>(step)) {
        waited_ms = std::min(waited_ms.value_or(0) + wait->wait_ms, longestWait_ms);
        steps_.advance();
        continue;
      }
      if (waited_ms) return Waited{*waited_ms};
      std::optional<Thing> thing;
      std::uint32_t count = 1;
      if (const auto* run = std::get_if<Samples>(step)) {
        thing = run->sample;
        count = run->count;
      } else if (const auto* poll = std::get_if<Poll>(step)) {
        thing = *poll;
      } else if (const auto* bytes = std::get_if<InputBytes>(step)) {
        thing = Byte{bytes->byte};
        count = bytes->count;
      } else {
        thing = Byte{};
      }
      if (++used_ == count) {
        used_ = 0;
        steps_.advance();
      }
      return thing;
    }
    if (waited_ms) return Waited{*waited_ms};
    return std::nullopt;
  }

 private:
  platform::recording::FlightSteps steps_;
  std::uint32_t used_ = 0;
};

}  // namespace cavedart::test_support
