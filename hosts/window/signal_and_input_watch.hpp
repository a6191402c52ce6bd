#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "process/signal_watch.hpp"

namespace cavedart::platform::window {

// What reaches the program from outside the window system, which one wait on the window's events
// cannot watch: the signals that end it (read from the watch every host shares) and standard input
// becoming readable. A thread of its own watches them and calls `wake` (which pushes an event into the
// window's queue) when one comes. One at a time per process.
class OutsideEvents {
 public:
  OutsideEvents(int inputFd, std::function<void()> wake);
  ~OutsideEvents();
  OutsideEvents(const OutsideEvents&) = delete;
  OutsideEvents& operator=(const OutsideEvents&) = delete;

  // The first of the watched signals that came; 0 while none has.
  int endingSignal() const { return endingSignal_.load(); }

  // From now on, wakes once when the input can be read (or has ended) without waiting.
  void watchInput();
  bool inputReady() const { return inputReady_.load(); }

 private:
  void run();

  int inputFd_;
  std::function<void()> wake_;
  SignalWatch signals_;  // before the thread, which it holds the signals back in
  int controlRead_ = -1;
  int controlWrite_ = -1;
  std::atomic<int> endingSignal_{0};
  std::atomic<bool> inputReady_{false};
  std::thread watcher_;
};

}  // namespace cavedart::platform::window
