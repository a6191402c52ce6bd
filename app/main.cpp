#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/exit_status.hpp"
#include "app/flight_files.hpp"
#include "app/host_end.hpp"
#include "app/host_options.hpp"
#include "app/play_in_window.hpp"
#include "app/posix_fault_traps.hpp"
#include "app/version_text.hpp"
#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/terminal/present/terminfo_entry.hpp"
#include "hosts/terminal/terminal_host.hpp"
#include "hosts/terminal/tty.hpp"
#include "platform/host_ended.hpp"
#include "process/environment.hpp"
#include "process/signal_watch.hpp"

namespace {

using namespace cavedart::app;
using namespace cavedart::platform;
using namespace cavedart::platform::terminal;

// Text that could not be written (a full disk, a closed pipe) is a failure, as with any command.
int finishStandardOutput() {
  std::cout.flush();
  if (std::cout) return exit_status::success;
  std::cerr << "cavedart: cannot write standard output\n";
  return exit_status::failure;
}

TerminalTraits traitsOfEnvironment() {
  std::setlocale(LC_CTYPE, "");
  std::string_view term = environmentValue("TERM");
  return detectTraits(term, environmentValue("COLORTERM"), !environmentValue("NO_COLOR").empty(),
                      nl_langinfo(CODESET), terminfoEntryOf(std::string(term)));
}

// The terminal the program runs on, closed at the end.
class ControllingTerminal {
 public:
  ControllingTerminal() : fd_(openControllingTerminal()) {}
  ~ControllingTerminal() {
    if (fd_) close(*fd_);
  }
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;
  const std::optional<int>& fd() const { return fd_; }

 private:
  std::optional<int> fd_;
};

int playOnTerminal(FlightSession& session, int terminal, const TerminalTraits& traits,
                   const HostOptions& options);

int play(const HostOptions& options) {
  // A recording that cannot be read is said first, wherever the game would have played
  std::unique_ptr<FlightSession> session = openFlightSession(options);
  if (!session) return exit_status::cannotStart;
  ControllingTerminal terminal;
  if (!terminal.fd()) {
    // Asked for the terminal, whether there is a display is beside the point.
    const bool terminalAsked = options.host == HostChoice::terminal;
    std::cerr << "cavedart: there is no terminal to play on"
              << (terminalAsked ? "" : " and no display for a window")
              << "; it draws on the terminal it runs in (/dev/tty), even when standard input and output are "
                 "redirected"
              << (terminalAsked ? ""
                                : ", or in a window on the display that DISPLAY or WAYLAND_DISPLAY names")
              << "\n";
    return exit_status::cannotStart;
  }
  TerminalTraits traits = traitsOfEnvironment();
  if (!traits.placesCursor) {
    // Its sequences would show as litter on such a terminal: nothing is written to it
    std::cerr << "cavedart: cannot play on this terminal: TERM=" << environmentValue("TERM")
              << " cannot place the cursor\n";
    return exit_status::cannotStart;
  }
  return session->finish(playOnTerminal(*session, *terminal.fd(), traits, options));
}

// The game on the terminal, recorded or replayed; the exit status, with the terminal given back.
int playOnTerminal(FlightSession& session, int terminal, const TerminalTraits& traits,
                   const HostOptions& options) {
  try {
    TerminalHost host(
        HostFiles{terminal, STDIN_FILENO, STDOUT_FILENO},
        HostSettings{.frameTime = session.frameTime(),
                     .traits = traits,
                     .cellColumns = options.cellColumns,
                     .choices = {.quiet = options.quiet, .pauseWhenAway = options.pauseWhenAway}});
    PosixFaultTraps traps;
    return session.run(host.platform(traps));
  } catch (const TerminalUnavailable& unavailable) {
    std::cerr << "cavedart: cannot play on this terminal: " << unavailable.what() << "\n";
    return exit_status::cannotStart;
  } catch (...) {
    return statusOfHostEnd();
  }
}

bool hasControllingTerminal() {
  return ControllingTerminal().fd().has_value();
}

// Asked for neither, it plays on the terminal when it has one, else in a window where there is a display.
bool playsInWindow(HostChoice host) {
  if (host != HostChoice::automatic) return host == HostChoice::window;
  if (hasControllingTerminal()) return false;
  return !environmentValue("WAYLAND_DISPLAY").empty() || !environmentValue("DISPLAY").empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  HostOptions options = parseHostOptions(arguments);
  switch (options.action) {
    case HostOptions::Action::help:
      std::cout << helpText();
      return finishStandardOutput();
    case HostOptions::Action::version:
      std::cout << cavedart::versionText();
      return finishStandardOutput();
    case HostOptions::Action::usageError:
      std::cerr << "cavedart: " << options.problem << "\n" << usageText();
      return exit_status::cannotStart;
    case HostOptions::Action::play:
      break;
  }
  // From before the recording's file is made to after it is committed, whichever host plays
  holdEndingSignals();
  if (playsInWindow(options.host)) return playInWindow(options);
  return play(options);
}
