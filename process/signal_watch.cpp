#include "process/signal_watch.hpp"

#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace cavedart::platform {
namespace {

std::atomic<bool> installed{false};

bool ignoredAtStart(int signal) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler == SIG_IGN;
}

void ignorePipe(struct sigaction* previous) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, previous);
}

}  // namespace

SignalWatch::SignalWatch(std::span<const int> signals, std::span<const int> followedEvenIfIgnored) {
  if (installed.exchange(true)) throw std::logic_error("a signal watch is already installed");
  sigemptyset(&held_);
  for (int signal : signals) {
    const bool followed = std::find(followedEvenIfIgnored.begin(), followedEvenIfIgnored.end(), signal) !=
                          followedEvenIfIgnored.end();
    if (ignoredAtStart(signal) && !followed) continue;
    // Held back, a signal waits for the descriptor even where its action is to be ignored.
    sigaddset(&held_, signal);
    watched_.push_back(signal);
  }
  listened_ = held_;
  // Held before the descriptor exists, so that none slips past it to its default action.
  pthread_sigmask(SIG_BLOCK, &held_, &previousMask_);
  fd_ = signalfd(-1, &held_, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    installed = false;
    throw std::system_error(error, std::generic_category(), "signalfd");
  }
  ignorePipe(&previousPipe_);
}

SignalWatch::~SignalWatch() {
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  // What came after the last take() is not acted on now, as it would not have been a moment later.
  for (int signal : watched_) hearAgain(signal);
  take();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  close(fd_);
  installed = false;
}

std::vector<int> SignalWatch::take() {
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
  return signals;
}

void SignalWatch::leaveWaiting(int signal) {
  if (sigismember(&listened_, signal) != 1) return;
  sigdelset(&listened_, signal);
  signalfd(fd_, &listened_, 0);
}

void SignalWatch::hearAgain(int signal) {
  if (!catches(signal) || sigismember(&listened_, signal) == 1) return;
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  const timespec now{};
  while (sigtimedwait(&one, nullptr, &now) == signal) {
  }
  sigaddset(&listened_, signal);
  signalfd(fd_, &listened_, 0);
}

void holdEndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : endingSignals) {
    if (!ignoredAtStart(signal)) sigaddset(&ending, signal);
  }
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  ignorePipe(nullptr);
}

void releaseEndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : endingSignals) sigaddset(&ending, signal);
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}

}  // namespace cavedart::platform
