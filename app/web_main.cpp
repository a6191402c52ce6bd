#include <emscripten.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "app/version.hpp"
#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/web/page_bridge.hpp"
#include "hosts/web/page_options.hpp"
#include "hosts/web/web_fault_traps.hpp"
#include "hosts/web/web_host.hpp"
#include "platform/host_ended.hpp"
#include "recordings/flight_recorder.hpp"
#include "recordings/flight_replay.hpp"
#include "screen_picture/font.hpp"

namespace {

using namespace cavedart::platform;
using namespace cavedart::platform::web;

int runGame(const Platform& platform) {
  try {
    return cavedart::runProgram(platform, &cavedart::flightLoop);
  } catch (const HostEnded& ended) {
    return ended.exitStatus;
  }
}

// A tab closed in a game ends it as a hang-up ends a game in a closed terminal.
constexpr int closedTabStatus = 128 + 1;

// The recorder of the game being played, for keepWhatIsRecorded; none before and after.
recording::FlightRecorder* recorderInPlay = nullptr;

// The recording so far and the longest flight kept, each ended as a closed tab would end the game:
// the page calls for it when it may go at any moment (hidden, closed) and after each flight.
void keepWhatIsRecorded() {
  if (recorderInPlay == nullptr) return;
  recorderInPlay->flush();
  const std::string ending = "end " + std::to_string(closedTabStatus) + "\n";
  keepLastGame(ending);
  std::optional<std::string> longest = recorderInPlay->longestFlightText();
  if (!longest || recorderInPlay->longestFlight() == 0) return;
  // The longest flight that is the game so far has no last line yet
  if (!longest->ends_with("\nend 0\n")) *longest += ending;
  keepLongestFlight(recorderInPlay->longestFlight(), *longest);
}

// A game played on the page, recorded as it goes into the browser's storage.
int play(const PageOptions& options, const dots::Font& font) {
  WebHost host(font, options.frame_ms);
  WebFaultTraps traps;
  const Platform platform = host.platform(traps);
  recording::FlightRecorder recorder(
      platform.keyboard, platform.streams,
      recording::FlightRecorder::headerOf(platform.keyboard, platform.streams, cavedart::version,
                                          static_cast<std::int64_t>(options.frame_ms * 1'000'000)),
      [] { return static_cast<std::int64_t>(pageNow_ms()); }, &recordedLine);
  recorderInPlay = &recorder;
  const int status = runGame(Platform{platform.display, recorder, recorder, platform.traps});
  recorderInPlay = nullptr;
  recorder.finish(status);
  if (const std::optional<std::string> longest = recorder.longestFlightText())
    keepLongestFlight(recorder.longestFlight(), *longest);
  return status;
}

// A recorded game shown again, at its pace unless the address gives one.
int replay(const recording::Flight& flight, const PageOptions& options, bool paceAsked,
           const dots::Font& font) {
  WebHost host(font, paceAsked ? options.frame_ms : static_cast<double>(flight.header.frame_ns) / 1'000'000);
  WebFaultTraps traps;
  const Platform platform = host.platform(traps);
  recording::FlightReplay replaying(flight, platform.keyboard, platform.streams);
  return runGame(Platform{platform.display, replaying, replaying, platform.traps});
}

}  // namespace

// The page's key handlers call these, with the host the page was given.
extern "C" {

EMSCRIPTEN_KEEPALIVE void cavedart_key(WebHost* host, const char* code, int action, int text) {
  host->keyEvent(code, static_cast<KeyAction>(action), static_cast<char32_t>(text));
}

// What one finger or the mouse holds on the page's buttons now: a bit per Control, in its order.
EMSCRIPTEN_KEEPALIVE void cavedart_hold(WebHost* host, int pointer, int controls) {
  host->holdControls(ControlSource{ControlSource::Kind::pointer, pointer},
                     ControlSet(static_cast<unsigned long>(controls)));
}

EMSCRIPTEN_KEEPALIVE void cavedart_type_control(WebHost* host, int control) {
  host->typeControl(static_cast<Control>(control));
}

EMSCRIPTEN_KEEPALIVE void cavedart_pad(WebHost* host, int pad, int buttons, double stickX, double stickY) {
  host->padReading(pad, static_cast<std::uint32_t>(buttons), stickX, stickY);
}

EMSCRIPTEN_KEEPALIVE void cavedart_type(WebHost* host, int character) {
  host->typeCharacter(static_cast<char32_t>(character));
}

EMSCRIPTEN_KEEPALIVE void cavedart_focus_lost(WebHost* host) {
  host->focusLost();
}

EMSCRIPTEN_KEEPALIVE void cavedart_page_hidden(WebHost* host) {
  host->pageHidden();
}

EMSCRIPTEN_KEEPALIVE void cavedart_keep_recording() {
  keepWhatIsRecorded();
}

EMSCRIPTEN_KEEPALIVE void cavedart_locks(WebHost* host, int capsLock, int numLock) {
  host->setLocks(capsLock != 0, numLock != 0);
}

}  // extern "C"

int main() {
  PageOptions options = parsePageOptions(framesPerSecondParameter());
  if (!options.problem.empty()) {
    reportFailure(options.problem.c_str());
    return 2;
  }
  try {
    dots::Font font = dots::parsePsf(fontFileBytes());
    int status = 0;
    if (std::optional<std::string> text = flightToReplay()) {
      auto flight = recording::readFlight(*text);
      if (const auto* problem = std::get_if<recording::FlightProblem>(&flight)) {
        reportFailure(
            ("the recording cannot be read: line " + std::to_string(problem->line) + ": " + problem->message)
                .c_str());
        return 2;
      }
      status =
          replay(std::get<recording::Flight>(flight), options, framesPerSecondParameter().has_value(), font);
    } else {
      status = play(options, font);
    }
    reportEnd(status);
    return status;
  } catch (const recording::ReplayMismatch& mismatch) {
    reportFailure(("the recording does not fit this game: line " + std::to_string(mismatch.line()) + ": " +
                   mismatch.what())
                      .c_str());
    return 2;
  } catch (const dots::FontError& error) {
    reportFailure(("the page's font file cannot be used: " + std::string(error.what())).c_str());
    return 2;
  } catch (const std::exception& failure) {
    reportFailure(("internal error: " + std::string(failure.what())).c_str());
    return EXIT_FAILURE;
  }
}
