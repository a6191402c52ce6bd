/*
 * Puts the terminal back when a signal kills the program. A signal handler is passed no object, so
 * what it needs lies in static storage: the constructor hooks the handler to the signals, arm
 * fills the storage and raises the armed flag last, and the destructor disarms before it
 * reinstates the previous actions. The handler lowers the flag as it tests it, so one arming gives
 * at most one restore.
 */
#include "hosts/terminal/signal_emergency.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace cavedart::platform::terminal {
namespace {

// What the handler restores; it can reach nothing else.
struct Armed {
  std::atomic<bool> armed{false};
  int fd = -1;
  termios settings{};
  char restore[EmergencyRestore::capacity]{};
  std::size_t restoreLength = 0;
};
Armed emergency;
std::atomic<bool> installed{false};

void onCrash(int signal) {
  if (emergency.armed.exchange(false)) {
    [[maybe_unused]] ssize_t written = write(emergency.fd, emergency.restore, emergency.restoreLength);
    tcsetattr(emergency.fd, TCSANOW, &emergency.settings);
  }
  // SA_RESETHAND put the default action back; a signal sent from outside needs raising again.
  raise(signal);
}

}  // namespace

EmergencyRestore::EmergencyRestore() {
  if (installed.exchange(true)) throw std::logic_error("an emergency restore is already installed");
  struct sigaction action {};
  action.sa_handler = &onCrash;
  // SA_NODEFER leaves the signal unblocked inside the handler, so that its raise() takes effect
  // there and then.
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(fatalSignals); ++i) {
    sigaction(fatalSignals[i], &action, &previous_[i]);
    if (previous_[i].sa_handler == SIG_IGN) sigaction(fatalSignals[i], &previous_[i], nullptr);
  }
}

EmergencyRestore::~EmergencyRestore() {
  disarm();
  for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
    sigaction(fatalSignals[i], &previous_[i], nullptr);
  installed = false;
}

void EmergencyRestore::arm(int fd, const termios& settings, std::string_view restore) {
  // Checked first, so that a string too long leaves the previous arming in force.
  if (restore.size() > capacity) throw std::length_error("the emergency restore string is too long");
  // Lowered while the fields change: a signal in between skips the restore rather than use a
  // half-written one.
  emergency.armed = false;
  emergency.fd = fd;
  emergency.settings = settings;
  std::copy(restore.begin(), restore.end(), emergency.restore);
  emergency.restoreLength = restore.size();
  emergency.armed = true;
}

void EmergencyRestore::disarm() {
  emergency.armed = false;
}

}  // namespace cavedart::platform::terminal
