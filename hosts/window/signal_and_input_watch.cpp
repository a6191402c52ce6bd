#include "hosts/window/signal_and_input_watch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace cavedart::platform::window {
namespace {

// The handler can reach nothing but this.
volatile std::sig_atomic_t signalWriteFd = -1;

void onSignal(int signal) {
  int savedErrno = errno;
  unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe already holds enough to wake the watcher; the byte can go.
  [[maybe_unused]] ssize_t written = write(signalWriteFd, &byte, 1);
  errno = savedErrno;
}

void makePipe(int& readFd, int& writeFd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  readFd = fds[0];
  writeFd = fds[1];
}

constexpr char watchCommand = 'w';
constexpr char stopCommand = 's';

}  // namespace

OutsideEvents::OutsideEvents(int inputFd, std::function<void()> wake)
    : inputFd_(inputFd), wake_(std::move(wake)) {
  if (signalWriteFd != -1) throw std::logic_error("outside events are already watched");
  makePipe(signalRead_, signalWrite_);
  try {
    makePipe(controlRead_, controlWrite_);
  } catch (...) {
    close(signalRead_);
    close(signalWrite_);
    throw;
  }
  signalWriteFd = signalWrite_;
  struct sigaction action {};
  action.sa_handler = &onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(watched); ++i) sigaction(watched[i], &action, &previous_[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
  watcher_ = std::thread([this] { run(); });
}

OutsideEvents::~OutsideEvents() {
  [[maybe_unused]] ssize_t written = write(controlWrite_, &stopCommand, 1);
  watcher_.join();
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  for (std::size_t i = 0; i < std::size(watched); ++i) sigaction(watched[i], &previous_[i], nullptr);
  signalWriteFd = -1;
  for (int fd : {signalRead_, signalWrite_, controlRead_, controlWrite_}) close(fd);
}

void OutsideEvents::watchInput() {
  inputReady_ = false;
  [[maybe_unused]] ssize_t written = write(controlWrite_, &watchCommand, 1);
}

void OutsideEvents::run() {
  bool watchingInput = false;
  for (;;) {
    pollfd fds[3] = {
        {signalRead_, POLLIN, 0}, {controlRead_, POLLIN, 0}, {watchingInput ? inputFd_ : -1, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) continue;
    if (fds[0].revents != 0) {
      unsigned char signals[64];
      ssize_t count = read(signalRead_, signals, sizeof signals);
      int none = 0;
      if (count > 0) endingSignal_.compare_exchange_strong(none, signals[0]);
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
      watchingInput = false;
      inputReady_ = true;
      wake_();
    }
  }
}

}  // namespace cavedart::platform::window
