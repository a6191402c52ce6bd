#include "app/start_failure.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "hosts/window/message_box.hpp"

namespace cavedart::app {
namespace {

constexpr int usageStatus = 2;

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
  if (!terminalAtHand()) platform::window::showErrorBox(startFailureTitle, message);
  return usageStatus;
}

}  // namespace cavedart::app
