/*
 * One thread polls the signal watch, a control pipe and, only on request, the input. The owner
 * steers it with single bytes through the pipe and reads two atomics, stored before wake_ is
 * called so that the woken side finds them set.
 */
#include "hosts/window/signal_and_input_watch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

namespace cavedart::platform::window {
namespace {

constexpr char watchCommand = 'w';
constexpr char stopCommand = 's';

}  // namespace

OutsideEvents::OutsideEvents(int inputFd, std::function<void()> wake)
    : inputFd_(inputFd), wake_(std::move(wake)), signals_(endingSignals) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  controlRead_ = fds[0];
  controlWrite_ = fds[1];
  watcher_ = std::thread([this] { run(); });
}

OutsideEvents::~OutsideEvents() {
  // The thread polls without a timeout, so only this byte gets join() to return; the pipe is
  // closed once nobody polls it.
  [[maybe_unused]] ssize_t written = write(controlWrite_, &stopCommand, 1);
  watcher_.join();
  close(controlRead_);
  close(controlWrite_);
}

void OutsideEvents::watchInput() {
  // Cleared before the command goes out: afterwards, it could erase a readiness just reported.
  inputReady_ = false;
  [[maybe_unused]] ssize_t written = write(controlWrite_, &watchCommand, 1);
}

void OutsideEvents::run() {
  bool watchingInput = false;
  for (;;) {
    // poll() skips a negative descriptor and leaves its revents 0.
    pollfd fds[3] = {{signals_.wakeFd(), POLLIN, 0},
                     {controlRead_, POLLIN, 0},
                     {watchingInput ? inputFd_ : -1, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) continue;
    if (fds[0].revents != 0) {
      const std::vector<int> signals = signals_.take();
      int none = 0;
      // Swaps only from 0: after 2 then 15, it stays 2.
      if (!signals.empty()) endingSignal_.compare_exchange_strong(none, signals.front());
      wake_();
    }
    if (fds[1].revents != 0) {
      char commands[64];
      ssize_t count = read(controlRead_, commands, sizeof commands);
      for (ssize_t i = 0; i < count; ++i) {
        if (commands[i] == stopCommand) return;
        watchingInput = true;
      }
    }
    // Readable, at its end or failed: a read() will not wait, and that is all the host needs to know.
    if (fds[2].revents != 0) {
      // One report per request, or input left unread would wake the host endlessly.
      watchingInput = false;
      inputReady_ = true;
      wake_();
    }
  }
}

}  // namespace cavedart::platform::window
