#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <iterator>
#include <thread>

namespace cavedart::platform::window {

// What reaches the program from outside the window system, which one wait on the window's events
// cannot watch: the signals that end it and standard input becoming readable. A thread of its own
// watches them and calls `wake` (which pushes an event into the window's queue) when one comes; signal
// handlers only write a byte to a pipe. One at a time per process.
class OutsideEvents {
 public:
  // Also ignores SIGPIPE, so a closed standard output is an error of write(), not the end.
  OutsideEvents(int inputFd, std::function<void()> wake);
  ~OutsideEvents();
  OutsideEvents(const OutsideEvents&) = delete;
  OutsideEvents& operator=(const OutsideEvents&) = delete;

  // The first of the watched signals that came; 0 while none has.
  int endingSignal() const { return endingSignal_.load(); }

  // From now on, wakes once when the input can be read (or has ended) without waiting.
  void watchInput();
  bool inputReady() const { return inputReady_.load(); }

  static constexpr int watched[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP};

 private:
  void run();

  int inputFd_;
  std::function<void()> wake_;
  int signalRead_ = -1;
  int signalWrite_ = -1;
  int controlRead_ = -1;
  int controlWrite_ = -1;
  std::atomic<int> endingSignal_{0};
  std::atomic<bool> inputReady_{false};
  struct sigaction previous_[std::size(watched)]{};
  struct sigaction previousPipe_ {};
  std::thread watcher_;
};

}  // namespace cavedart::platform::window
