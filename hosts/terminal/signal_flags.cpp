#include "hosts/terminal/signal_flags.hpp"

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

bool endsTheProgram(int signal) {
  return signal != SIGWINCH && signal != SIGTSTP && signal != SIGCONT;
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
  // Held before the descriptor exists, so that none slips past it to its default action.
  pthread_sigmask(SIG_BLOCK, &held_, &previousMask_);
  fd_ = signalfd(-1, &held_, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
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
  hearSizeChanges();
  take();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  close(fd_);
  installed = false;
}

std::vector<int> SignalFlags::take() {
  // One read: under a flood more keep coming while it reads, and a loop until none is left would never
  // end. Those beyond the buffer wake the next poll.
  signalfd_siginfo infos[16];
  ssize_t count = -1;
  do {
    count = read(fd_, infos, sizeof infos);
  } while (count < 0 && errno == EINTR);
  std::vector<int> signals;
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max<ssize_t>(count, 0)) / sizeof infos[0]; ++i) {
    const int signal = static_cast<int>(infos[i].ssi_signo);
    if (std::find(signals.begin(), signals.end(), signal) == signals.end()) signals.push_back(signal);
  }
  std::stable_partition(signals.begin(), signals.end(), endsTheProgram);
  return signals;
}

void SignalFlags::holdSizeChanges() {
  if (sizeChangesHeld_) return;
  sigset_t others = held_;
  sigdelset(&others, SIGWINCH);
  signalfd(fd_, &others, 0);
  sizeChangesHeld_ = true;
}

void SignalFlags::hearSizeChanges() {
  if (!sizeChangesHeld_) return;
  sigset_t sizeChange;
  sigemptyset(&sizeChange);
  sigaddset(&sizeChange, SIGWINCH);
  const timespec now{};
  while (sigtimedwait(&sizeChange, nullptr, &now) == SIGWINCH) {
  }
  signalfd(fd_, &held_, 0);
  sizeChangesHeld_ = false;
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
