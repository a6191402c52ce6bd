#include "hosts/terminal/signal_flags.hpp"

#include <algorithm>

namespace cavedart::platform::terminal {
namespace {

constexpr int watched[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGINT, SIGQUIT, SIGHUP};
// Job control and the window's size are the host's to follow, whatever the program was started with.
constexpr int followedEvenIfIgnored[] = {SIGWINCH, SIGCONT};

bool endsTheProgram(int signal) {
  return signal != SIGWINCH && signal != SIGTSTP && signal != SIGCONT;
}

}  // namespace

SignalFlags::SignalFlags() : watch_(watched, followedEvenIfIgnored) {}

std::vector<int> SignalFlags::take() {
  std::vector<int> signals = watch_.take();
  std::stable_partition(signals.begin(), signals.end(), endsTheProgram);
  return signals;
}

void SignalFlags::stopProcess() {
  // Continued while the terminal was being given back: the stop is undone already.
  sigset_t waiting;
  sigpending(&waiting);
  if (sigismember(&waiting, SIGCONT) == 1) return;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction before {};
  sigaction(SIGTSTP, &stop, &before);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  // Let through, the signal to itself takes effect before raise() returns: here the process stops.
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &before, nullptr);
}

}  // namespace cavedart::platform::terminal
