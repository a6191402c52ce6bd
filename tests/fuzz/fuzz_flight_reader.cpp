// Arbitrary text read as a recorded flight: the reader must never crash, and whatever it reads must
// write again as text that reads back as the same flight, the same thing read at every step.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "recordings/flight_reader.hpp"
#include "recordings/flight_writer.hpp"
#include "tests/support/flight_rewrite.hpp"

namespace {

using namespace cavedart::platform::recording;

// Counts beyond this are not written out again one step at a time, to keep each run short.
constexpr std::uint64_t mostStepsRewritten = 100'000;

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "violated: %s\n", what);
  std::abort();
}

std::uint64_t stepsIn(const Flight& flight) {
  std::uint64_t steps = 0;
  for (FlightSteps walk(flight); const FlightStep* step = walk.current(); walk.advance()) {
    if (const auto* run = std::get_if<Samples>(step)) steps += run->count;
    if (const auto* poll = std::get_if<Poll>(step)) steps += poll->emptyPolls + 1;
    if (const auto* bytes = std::get_if<InputBytes>(step)) steps += bytes->count;
    check(walk.line() > 0, "every step has its line");
    if (steps > mostStepsRewritten) break;
  }
  return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = readFlight(text);
  if (const auto* problem = std::get_if<FlightProblem>(&read)) {
    check(problem->line >= 1, "a problem names a line");
    check(!problem->message.empty(), "a problem says what is wrong");
    // However long the bad word, the message quotes a few dozen bytes of it at most
    check(problem->message.size() < 400, "a short message");
    return 0;
  }
  const Flight& flight = std::get<Flight>(read);
  flightLengths(flight);
  if (stepsIn(flight) > mostStepsRewritten) return 0;
  const auto again = readFlight(cavedart::test_support::rewritten(flight));
  check(std::holds_alternative<Flight>(again), "what is written reads back");
  const Flight& second = std::get<Flight>(again);
  check(second.header == flight.header, "the same header");
  check(second.endStatus == flight.endStatus, "the same end");
  check(flightLengths(second) == flightLengths(flight), "the same flights");
  cavedart::test_support::ReadOneByOne first(flight);
  cavedart::test_support::ReadOneByOne rewritten(second);
  for (;;) {
    const auto thing = first.next();
    check(thing == rewritten.next(), "the same thing read at every step");
    if (!thing) break;
  }
  return 0;
}
