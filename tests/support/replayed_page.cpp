/*
 * Replays flight recordings through the game on scripted hosts, collects the pages shown, and
 * makes recordings to replay. replayedPages() parses the text, hands one FlightReplay to the game
 * as both keyboard and streams, and runs it to its end; replayedPage() picks a single page from
 * that list. Recordings come from a scripted game run under a FlightRecorder, or are put together
 * as text.
 */
#include "tests/support/replayed_page.hpp"

#include <chrono>
#include <stdexcept>
#include <variant>

#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/scripted/scripted_platform.hpp"
#include "platform/host_ended.hpp"
#include "recordings/flight_recorder.hpp"
#include "recordings/flight_replay.hpp"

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

std::vector<ReplayedPage> replayedPages(const std::string& recording) {
  auto read = recording::readFlight(recording);
  if (const auto* problem = std::get_if<recording::FlightProblem>(&read)) {
    throw std::runtime_error("line " + std::to_string(problem->line) + ": " + problem->message);
  }
  // A reference into `read`, not a copy, so `read` has to outlive its use.
  const recording::Flight& flight = std::get<recording::Flight>(read);
  ScriptedPlatform host;
  NoWaits keyboard;
  recording::FlightReplay replay(flight, keyboard, host.streams);
  int exitStatus = -1;
  try {
    exitStatus = runProgram(Platform{host.display, replay, replay, host.traps}, &flightLoop);
  } catch (const HostEnded& ended) {
    // A run cut short by HostEnded still has a status, and the pages shown until then are kept.
    exitStatus = ended.exitStatus;
  }
  std::vector<ReplayedPage> pages;
  for (const ScriptedDisplay::Shown& shown : host.display.shown()) {
    // Built after the run, since the exit status that each page carries is known only then.
    pages.push_back(ReplayedPage{shown.cells, shown.cursor, exitStatus});
  }
  return pages;
}

ReplayedPage replayedPage(const std::string& recording, PageOfReplay which) {
  const std::vector<ReplayedPage> pages = replayedPages(recording);
  if (pages.empty()) throw std::runtime_error("the replay showed nothing");
  if (which == PageOfReplay::firstPrompt) {
    // When no page shows the cursor, the last page is returned instead.
    for (const ReplayedPage& page : pages) {
      if (page.cursor.shown) return page;
    }
  }
  return pages.back();
}

std::string steeredGameRecording(int frame_ns, int wait_ms) {
  ScriptedPlatform host;
  ScriptedKeyboard& keys = host.keyboard;
  // One step a frame: down in frame 1, then 19 empty steps up to frame 20.
  keys.addStep(ScriptedKeyboard::Step{{0x50}, {}});
  for (int frame = 2; frame <= 20; ++frame) keys.addStep({});
  keys.addCharacter('y');
  keys.addCharacter('\r', 0x1C);
  // Frame 21; the characters typed before it answer the prompt and are not counted as frames.
  keys.addStep(ScriptedKeyboard::Step{{0x48}, {KeyStroke{0, 0x48, false}}});
  for (int frame = 22; frame <= 30; ++frame) keys.addStep({});
  // 0xC8 is 0x48 with the top bit set, the key's release, so up is held for frames 21 to 30.
  keys.addStep(ScriptedKeyboard::Step{{0xC8}, {}});
  for (int frame = 32; frame <= 49; ++frame) keys.addStep({});
  keys.addStep(ScriptedKeyboard::Step{{0x01}, {}});
  // Each reading moves this clock on by half of wait_ms: with 100, readings give 50, 100, 150.
  std::int64_t clock_ms = 0;
  std::string text;
  recording::FlightRecorder recorder(
      host.keyboard, host.streams,
      recording::FlightRecorder::headerOf(host.keyboard, host.streams, "1.0.0",
                                          platform::Nanoseconds(frame_ns)),
      [&] { return platform::Nanoseconds(std::chrono::milliseconds(clock_ms += wait_ms / 2)); },
      [&](std::string_view line) { text += line; });
  const int status = runProgram(Platform{host.display, recorder, recorder, host.traps}, &flightLoop);
  recorder.finish(status);
  return text;
}

std::string crashIntoTheFloorRecording(int frame_ns, int atPrompt_ms) {
  return "cavedart flight 1\nversion 1.0.0\nframe_ns " + std::to_string(frame_ns) +
         "\nstart 9c\ninput console\noutput console\nd a 50\nf a20\nw " + std::to_string(atPrompt_ms) +
         "\nend 0\n";
}

}  // namespace cavedart::test_support
