#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string_view>

namespace cavedart::platform::terminal {

// The last resort when the program crashes or gets a signal that ends it at once: from the signal
// handler, the terminal's settings and a precomposed restore string are put back once, and then the
// signal takes its default action. A signal the program was started with ignored stays ignored. One
// at a time per process.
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

  static constexpr int fatalSignals[] = {SIGSEGV, SIGBUS,  SIGILL,  SIGABRT, SIGFPE,   SIGTRAP,
                                         SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM, SIGPROF,  SIGVTALRM,
                                         SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
  static constexpr std::size_t capacity = 256;

 private:
  struct sigaction previous_[std::size(fatalSignals)]{};
};

}  // namespace cavedart::platform::terminal
