/*
 * Carries signals from their handler to ordinary code. onSignal() writes the signal's number as
 * one byte to a non-blocking pipe, and take() later empties that pipe into a vector. Handler and
 * object share only pipeWriteFd, where -1 means that no pipe is installed.
 */
#include "platform/terminal/signal_pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace cavedart::platform::terminal {
namespace {

// The handler can reach nothing but this.
volatile std::sig_atomic_t pipeWriteFd = -1;

void onSignal(int signal) {
  // The interrupted code may be about to read errno, which a failed write() would change.
  int savedErrno = errno;
  unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe already holds enough to wake the loop; the byte can go.
  [[maybe_unused]] ssize_t written = write(pipeWriteFd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

SignalPipe::SignalPipe() {
  if (pipeWriteFd != -1) throw std::logic_error("a signal pipe is already installed");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  readFd_ = fds[0];
  writeFd_ = fds[1];
  // Set before the first handler goes in, so that a signal arriving at once finds the pipe.
  pipeWriteFd = writeFd_;
  struct sigaction action {};
  action.sa_handler = &onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(watched); ++i) sigaction(watched[i], &action, &previous_[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

SignalPipe::~SignalPipe() {
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  // Handlers go before the descriptors close, or a late signal would write to a closed or reused
  // number.
  for (std::size_t i = 0; i < std::size(watched); ++i) sigaction(watched[i], &previous_[i], nullptr);
  pipeWriteFd = -1;
  close(readFd_);
  close(writeFd_);
}

std::vector<int> SignalPipe::take() {
  std::vector<int> signals;
  unsigned char bytes[64];
  for (;;) {
    ssize_t count = read(readFd_, bytes, sizeof bytes);
    // Once drained, the non-blocking pipe gives -1 with EAGAIN: the usual way out.
    if (count <= 0) break;
    for (ssize_t i = 0; i < count; ++i) signals.push_back(bytes[i]);
  }
  return signals;
}

}  // namespace cavedart::platform::terminal
