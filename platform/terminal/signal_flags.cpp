#include "platform/terminal/signal_flags.hpp"

#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace cavedart::platform::terminal {
namespace {

std::atomic<bool> installed{false};

// Job control and the window's size are the host's to follow, whatever the program was started with.
bool keepsAnInheritedIgnore(int signal) {
  return signal != SIGWINCH && signal != SIGCONT;
}

// Reads the signals that wait on the descriptor, in one read: under a flood more keep coming while it
// reads, and a loop until none is left would never end. Those beyond the buffer wake the next poll.
template <typename Each>
void readSignals(int fd, Each each) {
  signalfd_siginfo infos[16];
  ssize_t count = -1;
  do {
    count = read(fd, infos, sizeof infos);
  } while (count < 0 && errno == EINTR);
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max<ssize_t>(count, 0)) / sizeof infos[0]; ++i) {
    each(static_cast<int>(infos[i].ssi_signo));
  }
}

bool endsTheProgram(int signal) {
  return signal != SIGTSTP && signal != SIGCONT;
}

}  // namespace

SignalFlags::SignalFlags() {
  if (installed.exchange(true)) throw std::logic_error("signal flags are already installed");
  sigemptyset(&held_);
  for (int signal : watched) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    if (now.sa_handler == SIG_IGN && keepsAnInheritedIgnore(signal)) continue;
    // Held back, a signal waits for the descriptor even where its action is to be ignored.
    sigaddset(&held_, signal);
  }
  sigset_t others = held_;
  sigdelset(&others, SIGWINCH);
  sigset_t sizeChange;
  sigemptyset(&sizeChange);
  sigaddset(&sizeChange, SIGWINCH);
  // Held before the descriptors exist, so that none slips past them to its default action.
  pthread_sigmask(SIG_BLOCK, &held_, &previousMask_);
  fd_ = signalfd(-1, &others, SFD_NONBLOCK | SFD_CLOEXEC);
  sizeFd_ = signalfd(-1, &sizeChange, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0 || sizeFd_ < 0) {
    const int error = errno;
    for (int fd : {fd_, sizeFd_}) {
      if (fd >= 0) close(fd);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    installed = false;
    throw std::system_error(error, std::generic_category(), "signalfd");
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

SignalFlags::~SignalFlags() {
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  // What came after the last take() is not acted on now, as it would not have been a moment later.
  take();
  takeSizeChange();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  close(fd_);
  close(sizeFd_);
  installed = false;
}

std::vector<int> SignalFlags::take() {
  std::vector<int> signals;
  readSignals(fd_, [&](int signal) {
    if (std::find(signals.begin(), signals.end(), signal) == signals.end()) signals.push_back(signal);
  });
  std::stable_partition(signals.begin(), signals.end(), endsTheProgram);
  return signals;
}

bool SignalFlags::takeSizeChange() {
  bool came = false;
  readSignals(sizeFd_, [&](int) { came = true; });
  return came;
}

bool SignalFlags::catches(int signal) const {
  return sigismember(&held_, signal) == 1;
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
