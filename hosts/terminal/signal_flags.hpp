#pragma once

#include <csignal>
#include <vector>

#include "process/signal_watch.hpp"

namespace cavedart::platform::terminal {

// The signals the terminal host acts on, read from the shared watch: those that end the program, the
// window's size, and job control's stop and continue. Size changes and continues are followed even
// where the program was started with them ignored. One at a time per process, in a process whose only
// thread is the host's.
class SignalFlags {
 public:
  SignalFlags();

  // Readable while signals wait to be taken.
  int wakeFd() const { return watch_.wakeFd(); }
  // The signals that came since the last call, each once, those that end the program first. Of
  // SIGTSTP and SIGCONT only the later one waits, as the system keeps them.
  std::vector<int> take();
  // Once a size change is known, more of them are left waiting, where they wake nobody however often
  // they come, until the size is read again: then the next one is heard, and one that waits is dropped,
  // as the size just read covers it.
  void holdSizeChanges() { watch_.leaveWaiting(SIGWINCH); }
  void hearSizeChanges() { watch_.hearAgain(SIGWINCH); }
  bool catches(int signal) const { return watch_.catches(signal); }
  // Stops the process by SIGTSTP's default action, so that the shell sees it stopped by SIGTSTP;
  // returns once it is continued, or at once when a SIGCONT waits to be taken.
  void stopProcess();

 private:
  SignalWatch watch_;
};

}  // namespace cavedart::platform::terminal
