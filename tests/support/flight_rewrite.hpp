#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "recordings/flight_format.hpp"

namespace cavedart::test_support {

// A flight as read back, written again step by step: for the round trips of the writer and the reader.
inline std::string rewritten(const platform::recording::Flight& flight) {
  using namespace platform::recording;
  std::string text;
  FlightWriter writer(flight.header, [&](std::string_view line) { text += line; });
  for (const FlightStep& step : flight.steps) {
    if (const auto* run = std::get_if<Samples>(&step)) {
      for (std::uint32_t time = 0; time < run->count; ++time) writer.sample(run->sample);
    } else if (const auto* poll = std::get_if<Poll>(&step)) {
      for (std::uint32_t time = 0; time < poll->emptyPolls; ++time) writer.poll({});
      writer.poll(poll->strokes);
    } else if (const auto* wait = std::get_if<Wait>(&step)) {
      writer.waited(wait->wait_ms);
    } else if (const auto* bytes = std::get_if<InputBytes>(&step)) {
      for (std::uint32_t time = 0; time < bytes->count; ++time) writer.inputByte(bytes->byte);
    } else {
      writer.inputEnd();
    }
  }
  writer.end(flight.endStatus);
  return text;
}

}  // namespace cavedart::test_support
