#include <emscripten.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/exit_status.hpp"
#include "app/flight_session.hpp"
#include "hosts/web/page_bridge.hpp"
#include "hosts/web/page_options.hpp"
#include "hosts/web/web_fault_traps.hpp"
#include "hosts/web/web_host.hpp"
#include "recordings/flight_reader.hpp"
#include "recordings/flight_recorder.hpp"
#include "screen_picture/font.hpp"

namespace {

using namespace cavedart::platform;
using namespace cavedart::platform::web;
using cavedart::app::FlightKeeping;
using cavedart::app::FlightSession;
namespace exit_status = cavedart::app::exit_status;

// A tab closed in a game ends it as a hang-up ends a game in a closed terminal.
constexpr int closedTabStatus = 128 + 1;

// The page's own keeping: the recording's lines and the longest flight go to the page, which keeps
// them in the browser's storage; a replay that does not fit is said on the page.
class PageKeeping final : public FlightKeeping {
 public:
  recording::FlightWriter::Output recordingOutput() override { return &recordedLine; }

  void replayMismatch(std::size_t line, std::string_view what) override {
    problem_ =
        "the recording does not fit this game: line " + std::to_string(line) + ": " + std::string(what);
  }

  int gameEnded(const recording::FlightRecorder* recorder, int exitStatus) override {
    if (!problem_.empty()) {
      reportFailure(problem_.c_str());
      return exitStatus;
    }
    if (recorder != nullptr && recorder->longestFlight() > 0) {
      if (const std::optional<std::string> longest = recorder->longestFlightText())
        keepLongestFlight(recorder->longestFlight(), *longest);
    }
    reportEnd(exitStatus);
    return exitStatus;
  }

 private:
  std::string problem_;
};

// The session of the game being played, for keepWhatIsRecorded; none before and after.
FlightSession* sessionInPlay = nullptr;

// The recording so far and the longest flight kept, each ended as a closed tab would end the game:
// the page calls for it when it may go at any moment (hidden, closed) and after each flight.
void keepWhatIsRecorded() {
  recording::FlightRecorder* recorder = sessionInPlay == nullptr ? nullptr : sessionInPlay->recorder();
  if (recorder == nullptr) return;
  recorder->flush();
  const std::string ending = "end " + std::to_string(closedTabStatus) + "\n";
  keepLastGame(ending);
  std::optional<std::string> longest = recorder->longestFlightText();
  if (!longest || recorder->longestFlight() == 0) return;
  // The longest flight that is the game so far has no last line yet
  if (!longest->ends_with("\nend 0\n")) *longest += ending;
  keepLongestFlight(recorder->longestFlight(), *longest);
}

// The recording the page was opened to replay, read; none for a game to play, or what is wrong with it.
std::variant<std::optional<recording::Flight>, std::string> flightOfThePage() {
  std::optional<std::string> text = flightToReplay();
  if (!text) return std::optional<recording::Flight>();
  auto flight = recording::readFlight(*text);
  if (const auto* problem = std::get_if<recording::FlightProblem>(&flight))
    return "the recording cannot be read: line " + std::to_string(problem->line) + ": " + problem->message;
  return std::optional<recording::Flight>(std::get<recording::Flight>(std::move(flight)));
}

// The game on the page, played and recorded, or replayed: its exit status.
int playOnPage(const PageOptions& options, const dots::Font& font, std::optional<recording::Flight> replay) {
  const std::int64_t frame_ns = replay && !options.paceAsked ? replay->header.frame_ns : options.frame_ns;
  FlightSession session(frame_ns, std::move(replay), std::make_unique<PageKeeping>(),
                        [] { return static_cast<std::int64_t>(pageNow_ms()); });
  int status = 0;
  {
    WebHost host(font, session.frame_ns());
    WebFaultTraps traps;
    sessionInPlay = &session;
    status = session.run(host.platform(traps));
    sessionInPlay = nullptr;
  }
  return session.finish(status);
}

}  // namespace

// The page's key handlers call these, with the host the page was given.
extern "C" {

// The host is a local of play or replay, so the pointer is valid only until that function returns.
EMSCRIPTEN_KEEPALIVE void cavedart_key(WebHost* host, const char* code, int action, int text) {
  host->keyEvent(code, static_cast<KeyAction>(action), static_cast<char32_t>(text));
}

// What one finger or the mouse holds on the page's buttons now: a bit per Control, in its order.
EMSCRIPTEN_KEEPALIVE void cavedart_hold(WebHost* host, int pointer, int controls) {
  // Each pointer is a source of its own, and a call gives its whole set: 5 means Controls 0 and 2.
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
    return exit_status::cannotStart;
  }
  try {
    dots::Font font = dots::parsePsf(fontFileBytes());
    auto replay = flightOfThePage();
    if (const std::string* problem = std::get_if<std::string>(&replay)) {
      reportFailure(problem->c_str());
      return exit_status::cannotStart;
    }
    return playOnPage(options, font, std::get<0>(std::move(replay)));
  } catch (const dots::FontError& error) {
    reportFailure(("the page's font file cannot be used: " + std::string(error.what())).c_str());
    return exit_status::cannotStart;
  } catch (const std::exception& failure) {
    reportFailure(("internal error: " + std::string(failure.what())).c_str());
    return exit_status::failure;
  }
}
