#pragma once

#include <csignal>
#include <vector>

namespace cavedart::platform::terminal {

// The signals the host acts on, each turned by its handler into one byte on a pipe that the poll loop
// watches: nothing else happens inside a handler. One at a time per process.
class SignalPipe {
 public:
  // Also ignores SIGPIPE, so a closed standard output is an error of write(), not the end.
  SignalPipe();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Readable while signals wait to be taken.
  int readFd() const { return readFd_; }
  // The signals that arrived since the last call, in the order they arrived.
  std::vector<int> take();

  static constexpr int watched[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGINT, SIGQUIT, SIGHUP};

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
  struct sigaction previous_[std::size(watched)]{};
  struct sigaction previousPipe_ {};
};

}  // namespace cavedart::platform::terminal
