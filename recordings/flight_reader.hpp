#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "recordings/flight.hpp"

namespace cavedart::platform::recording {

// Reads a whole recording, every line of it, or says what is wrong and where. A text longer than
// longestRecording_bytes is refused; a byte-order mark before it is passed over.
std::variant<Flight, FlightProblem> readFlight(std::string_view text);

// The steps of a flight from the first, each read from the flight's text when it is reached.
class FlightSteps {
 public:
  explicit FlightSteps(const Flight& flight);  // the flight must outlive the walk
  FlightSteps(FlightSteps&&) noexcept;
  FlightSteps& operator=(FlightSteps&&) noexcept;
  ~FlightSteps();

  // The step reached; none past the last.
  const FlightStep* current() const;
  // The line of the file it is on.
  int line() const;
  void advance();

 private:
  friend std::variant<Flight, FlightProblem> readFlight(std::string_view text);
  friend std::vector<std::uint64_t> flightLengths(const Flight& flight);
  class Walk;
  std::unique_ptr<Walk> walk_;
};

// The frames of each flight, in order: a flight is the samples (those of a byte other than 0, as only
// they make frames) between two waits for input, which the game does only at a prompt.
std::vector<std::uint64_t> flightLengths(const Flight& flight);

}  // namespace cavedart::platform::recording
