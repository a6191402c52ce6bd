#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

#include "hosts/window/signal_and_input_watch.hpp"

namespace cavedart::platform::window {
namespace {

// Counts the wakes from the watcher's thread, and waits for the next one.
class Wakes {
 public:
  void wake() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  // True once `count` wakes came; a broken watcher fails after a generous while, a working one at once.
  bool reached(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int readFd() const { return fds_[0]; }
  void write(char byte) { EXPECT_EQ(::write(fds_[1], &byte, 1), 1); }

 private:
  int fds_[2] = {-1, -1};
};

// Sent to the process, as from outside: the watcher's thread reads what the window's thread holds back.
void sendToProcess(int signal) {
  kill(getpid(), signal);
}

TEST(WindowOutsideEvents, ASignalWakesTheWindowAndTheFirstIsKept) {
  Pipe input;
  Wakes wakes;
  OutsideEvents outside(input.readFd(), [&] { wakes.wake(); });
  EXPECT_EQ(outside.endingSignal(), 0);
  sendToProcess(SIGHUP);
  ASSERT_TRUE(wakes.reached(1));
  EXPECT_EQ(outside.endingSignal(), SIGHUP);
  sendToProcess(SIGTERM);
  ASSERT_TRUE(wakes.reached(2));
  EXPECT_EQ(outside.endingSignal(), SIGHUP);
}

// As under nohup: started with SIGHUP ignored, the window goes on through one.
TEST(WindowOutsideEvents, ASignalIgnoredAtTheStartStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  sigaction(SIGHUP, &ignore, &before);
  {
    Pipe input;
    Wakes wakes;
    OutsideEvents outside(input.readFd(), [&] { wakes.wake(); });
    sendToProcess(SIGHUP);
    sendToProcess(SIGTERM);
    ASSERT_TRUE(wakes.reached(1));
    EXPECT_EQ(outside.endingSignal(), SIGTERM);
  }
  struct sigaction after {};
  sigaction(SIGHUP, &before, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

TEST(WindowOutsideEvents, ReadableInputWakesTheWindowWhenAsked) {
  Pipe input;
  Wakes wakes;
  OutsideEvents outside(input.readFd(), [&] { wakes.wake(); });
  input.write('x');
  outside.watchInput();
  ASSERT_TRUE(wakes.reached(1));
  EXPECT_TRUE(outside.inputReady());

  // Asked again while the byte is still unread, it wakes again at once.
  outside.watchInput();
  ASSERT_TRUE(wakes.reached(2));
  sendToProcess(SIGINT);
  ASSERT_TRUE(wakes.reached(3));
  EXPECT_EQ(outside.endingSignal(), SIGINT);
}

TEST(WindowOutsideEvents, GivesTheSignalsBackWhenItGoes) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  {
    Pipe input;
    OutsideEvents outside(input.readFd(), [] {});
  }
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  for (int signal : endingSignals)
    EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
}

}  // namespace
}  // namespace cavedart::platform::window
