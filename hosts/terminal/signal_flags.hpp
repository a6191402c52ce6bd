#pragma once

#include <signal.h>

#include <csignal>
#include <vector>

namespace cavedart::platform::terminal {

// The signals the host acts on, held back from delivery and read from a descriptor instead: a signal
// sent again while one of its kind waits is no new work for the program, so no flood of them can keep
// it from the next one or from its frames. A signal the program was started with ignored stays
// ignored. One at a time per process, in a process whose only thread is the host's.
class SignalFlags {
 public:
  // Also ignores SIGPIPE, so a closed standard output is an error of write(), not the end.
  SignalFlags();
  ~SignalFlags();
  SignalFlags(const SignalFlags&) = delete;
  SignalFlags& operator=(const SignalFlags&) = delete;

  // Readable while signals wait to be taken.
  int wakeFd() const { return fd_; }
  // The signals that came since the last call, each once, those that end the program first. Of
  // SIGTSTP and SIGCONT only the later one waits, as the system keeps them.
  std::vector<int> take();
  // Once a size change is known, more of them are left waiting, where they wake nobody however often
  // they come, until the size is read again: then the next one is heard, and one that waits is dropped,
  // as the size just read covers it.
  void holdSizeChanges();
  void hearSizeChanges();
  bool catches(int signal) const;
  // Stops the process by SIGTSTP's default action, so that the shell sees it stopped by SIGTSTP;
  // returns once it is continued, or at once when a SIGCONT waits to be taken.
  void stopProcess();

  static constexpr int watched[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGINT, SIGQUIT, SIGHUP};

 private:
  int fd_ = -1;
  bool sizeChangesHeld_ = false;
  sigset_t held_{};  // the watched signals this holds back
  sigset_t previousMask_{};
  struct sigaction previousPipe_ {};
};

}  // namespace cavedart::platform::terminal
