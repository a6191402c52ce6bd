#pragma once

#include <signal.h>

#include <span>
#include <vector>

namespace cavedart::platform {

// The signals a host acts on, as every host takes them: held back from delivery and read from a
// descriptor, never acted on in a handler. A signal sent again while one of its kind waits is no new
// work, so no flood of them can keep the host from the next one or from its frames. A signal the
// program was started with ignored (as nohup does) stays ignored, but for those the host must follow
// whatever the start said. One at a time per process; the threads made while it lives hold the
// signals back too, so that none of them takes a signal by its default action.
class SignalWatch {
 public:
  // Also ignores SIGPIPE, so a closed standard output is an error of write(), not the end.
  SignalWatch(std::span<const int> signals, std::span<const int> followedEvenIfIgnored = {});
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable while signals wait to be taken.
  int wakeFd() const { return fd_; }
  // The signals that came since the last call, each once, in the order they came.
  std::vector<int> take();
  bool catches(int signal) const { return sigismember(&held_, signal) == 1; }
  // The signal is left waiting, where it wakes nobody however often it comes, until it is heard again;
  // then the one that waits is dropped.
  void leaveWaiting(int signal);
  void hearAgain(int signal);

 private:
  std::vector<int> watched_;
  int fd_ = -1;
  sigset_t held_{};      // the signals this holds back
  sigset_t listened_{};  // those of them the descriptor reports now
  sigset_t previousMask_{};
  struct sigaction previousPipe_ {};
};

// The signals that end the program from outside, held back for the rest of the process's life (but for
// those it was started with ignored), and SIGPIPE ignored: from the start, so that none can end it by
// its default action before a host watches them, and to its end, so that a second one cannot end it
// after the host is gone and before its files are written. A host's watch reads them meanwhile.
void holdEndingSignals();
// Lets them through again, to their default actions: for a program that only waits for a person now,
// with nothing of its own to write (a message box that it cannot start).
void releaseEndingSignals();

inline constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP};

}  // namespace cavedart::platform
