#include "tests/support/replayed_page.hpp"

#include <stdexcept>
#include <variant>

#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "platform/host_ended.hpp"
#include "platform/recording/flight_replay.hpp"
#include "platform/scripted/scripted_platform.hpp"

namespace cavedart::test_support {
namespace {

using namespace platform;

// A host whose frames are over at once, and whose player presses nothing.
class NoWaits final : public KeyboardDevice {
 public:
  std::uint8_t startScanByte() const override { return 0x9C; }
  void poll(KeyboardSink&) override {}
  void pollAtSample(KeyboardSink&) override {}
  void waitForInput() override { throw std::logic_error("a replay waited for the player's keys"); }
};

}  // namespace

ReplayedPage replayedPage(const std::string& recording, PageOfReplay which) {
  auto read = recording::readFlight(recording);
  if (const auto* problem = std::get_if<recording::FlightProblem>(&read)) {
    throw std::runtime_error("line " + std::to_string(problem->line) + ": " + problem->message);
  }
  const recording::Flight& flight = std::get<recording::Flight>(read);
  ScriptedPlatform host;
  NoWaits keyboard;
  recording::FlightReplay replay(flight, keyboard, host.streams);
  ReplayedPage page;
  try {
    page.exitStatus = runProgram(Platform{host.display, replay, replay, host.traps}, &flightLoop);
  } catch (const HostEnded& ended) {
    page.exitStatus = ended.exitStatus;
  }
  page.cells = host.display.lastShown().cells;
  page.cursor = host.display.lastShown().cursor;
  if (which == PageOfReplay::firstPrompt) {
    for (const ScriptedDisplay::Shown& shown : host.display.shown()) {
      if (!shown.cursor.shown) continue;
      page.cells = shown.cells;
      page.cursor = shown.cursor;
      break;
    }
  }
  return page;
}

std::string crashIntoTheFloorRecording(int frame_ns, int atPrompt_ms) {
  return "cavedart flight 1\nversion 1.0.0\nframe_ns " + std::to_string(frame_ns) +
         "\nstart 9c\ninput console\noutput console\nd a 50\nf a20\nw " + std::to_string(atPrompt_ms) +
         "\nend 0\n";
}

}  // namespace cavedart::test_support
