/*
 * Plays or replays a game in a window and turns the outcome into an exit status. The session is
 * opened first and the font loaded next, so a failure of either returns before a window host is
 * made. Whatever status the play ends with then passes through the session's finish.
 */
#include "app/play_in_window.hpp"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_status.hpp"
#include "app/flight_files.hpp"
#include "app/host_end.hpp"
#include "app/installed_font.hpp"
#include "app/posix_fault_traps.hpp"
#include "app/start_failure.hpp"
#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/window/window_host.hpp"
#include "hosts/window/x11/last_words.hpp"
#include "platform/host_ended.hpp"
#include "screen_picture/font_file.hpp"

namespace {

using namespace cavedart::platform;

// The font, or why it cannot be used.
std::optional<dots::Font> loadFont(const std::string& path, std::vector<std::string>& problem) {
  try {
    return dots::loadFontFile(path.empty() ? cavedart::app::installedFontPath() : path);
  } catch (const dots::FontError& error) {
    problem.emplace_back(error.what());
    // An empty path means the default font was sought, so only then does the advice on installing
    // it or naming another apply.
    if (path.empty())
      problem.emplace_back("the window's font installs with the game; give another with --font FILE");
    return std::nullopt;
  }
}

// The game in the window, recorded or replayed; the exit status, with the window closed.
int playOnWindow(cavedart::app::FlightSession& session, const dots::Font& font,
                 const cavedart::app::HostOptions& options) {
  // An X server that ends the program where nothing can unwind still leaves its recording whole.
  struct LastWords {
    explicit LastWords(cavedart::app::FlightSession& session) {
      window::setLastWords([&session](int exitStatus) { session.finish(exitStatus); });
    }
    // The callback refers to the session, so it is cleared on leaving, before the caller's own
    // finish. Declared outside the try block, it stays set while the host is torn down.
    ~LastWords() { window::setLastWords(nullptr); }
  } lastWords(session);
  try {
    window::WindowHost host(
        font,
        window::WindowSettings{session.frameTime(),
                               options.fullscreen,
                               {.quiet = options.quiet, .pauseWhenAway = options.pauseWhenAway}},
        window::StreamFiles{STDIN_FILENO, STDOUT_FILENO});
    // Made after the host and so destroyed before it: the earlier SIGFPE handling is back before
    // the host goes.
    PosixFaultTraps traps;
    return session.run(host.platform(traps));
  } catch (const window::WindowUnavailable& unavailable) {
    return cavedart::app::reportStartFailure({std::string("cannot play in a window: ") + unavailable.what()});
  } catch (...) {
    return cavedart::app::statusOfHostEnd();
  }
}

}  // namespace

int playInWindow(const cavedart::app::HostOptions& options) {
  std::unique_ptr<cavedart::app::FlightSession> session = cavedart::app::openFlightSession(options);
  if (!session) return cavedart::app::exit_status::cannotStart;
  std::vector<std::string> problem;
  const std::optional<dots::Font> font = loadFont(options.fontPath, problem);
  if (!font) return cavedart::app::reportStartFailure(problem);
  return session->finish(playOnWindow(*session, *font, options));
}
