#include "app/start_failure.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "app/exit_status.hpp"
#include "hosts/window/message_box.hpp"
#include "process/signal_watch.hpp"

namespace cavedart::app {
namespace {

// A terminal on any standard stream, or one the process belongs to, shows standard error; a desktop
// launcher gives none (the streams are /dev/null or the journal).
bool terminalAtHand() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (isatty(fd)) return true;
  }
  const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  close(tty);
  return true;
}

}  // namespace

int reportStartFailure(const std::vector<std::string>& lines) {
  std::string message;
  for (const std::string& line : lines) {
    std::cerr << "cavedart: " << line << "\n";
    message += (message.empty() ? "" : "\n") + line;
  }
  std::cerr.flush();
  if (terminalAtHand()) return exit_status::cannotStart;
  // The box waits for a person, and a signal ends it as it ends any program: no game has begun, and a
  // recording not begun is cleared away at the next save of its name
  platform::releaseEndingSignals();
  platform::window::showErrorBox(startFailureTitle, message);
  return exit_status::cannotStart;
}

}  // namespace cavedart::app
