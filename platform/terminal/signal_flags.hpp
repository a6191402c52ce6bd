#pragma once

#include <csignal>
#include <cstddef>
#include <vector>

namespace cavedart::platform::terminal {

// The signals the host acts on. A handler only marks its signal with the order it came in and writes
// a byte to a pipe that wakes the poll loop: a full pipe loses the byte, never the signal. A signal
// the program was started with ignored stays ignored. One at a time per process.
class SignalFlags {
 public:
  // Also ignores SIGPIPE, so a closed standard output is an error of write(), not the end.
  SignalFlags();
  ~SignalFlags();
  SignalFlags(const SignalFlags&) = delete;
  SignalFlags& operator=(const SignalFlags&) = delete;

  // Readable while signals wait to be taken.
  int wakeFd() const { return wakeRead_; }
  // The signals marked since the last call, each once, in the order of their latest arrival.
  std::vector<int> take();
  bool catches(int signal) const;
  // Stops the process by SIGTSTP's default action, so that the shell sees it stopped by SIGTSTP;
  // returns once it is continued, or at once when a SIGCONT came since the last take().
  void stopProcess();

  static constexpr int watched[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGINT, SIGQUIT, SIGHUP};

 private:
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  bool caught_[std::size(watched)]{};
  struct sigaction previous_[std::size(watched)]{};
  struct sigaction previousPipe_ {};
};

}  // namespace cavedart::platform::terminal
