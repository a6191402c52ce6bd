#pragma once

#include <termios.h>

#include <csignal>
#include <string_view>

namespace cavedart::platform::terminal {

// The last resort when the program crashes: from the signal handler, the terminal's settings and a
// precomposed restore string are put back once, and then the signal takes its default action. One at
// a time per process.
class EmergencyRestore {
 public:
  EmergencyRestore();
  ~EmergencyRestore();
  EmergencyRestore(const EmergencyRestore&) = delete;
  EmergencyRestore& operator=(const EmergencyRestore&) = delete;

  // From now on a crash writes `restore` to `fd` and sets `settings` on it.
  void arm(int fd, const termios& settings, std::string_view restore);
  // The terminal is back as it was: a crash leaves it alone.
  void disarm();

  static constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP, SIGSYS};
  static constexpr std::size_t capacity = 256;

 private:
  struct sigaction previous_[std::size(crashes)]{};
};

}  // namespace cavedart::platform::terminal
