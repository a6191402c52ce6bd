#include "platform/terminal/signal_flags.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace cavedart::platform::terminal {
namespace {

constexpr std::size_t watchedCount = std::size(SignalFlags::watched);

// What the handlers reach: for each watched signal the number of its latest arrival, 0 for none.
std::atomic<std::uint32_t> arrivals[watchedCount];
std::atomic<std::uint32_t> arrivalCount{0};
std::atomic<int> wakeWriteFd{-1};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

std::size_t indexOf(int signal) {
  return static_cast<std::size_t>(
      std::find(std::begin(SignalFlags::watched), std::end(SignalFlags::watched), signal) -
      std::begin(SignalFlags::watched));
}

void onSignal(int signal) {
  int savedErrno = errno;
  arrivals[indexOf(signal)].store(arrivalCount.fetch_add(1) + 1);
  unsigned char byte = 0;
  [[maybe_unused]] ssize_t written = write(wakeWriteFd.load(), &byte, 1);
  errno = savedErrno;
}

// Job control and the window's size are the host's to follow, whatever the program was started with.
bool keepsAnInheritedIgnore(int signal) {
  return signal != SIGWINCH && signal != SIGCONT;
}

}  // namespace

SignalFlags::SignalFlags() {
  if (wakeWriteFd.load() != -1) throw std::logic_error("signal flags are already installed");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  wakeWriteFd = wakeWrite_;
  for (std::atomic<std::uint32_t>& arrival : arrivals) arrival = 0;
  struct sigaction action {};
  action.sa_handler = &onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : watched) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < watchedCount; ++i) {
    sigaction(watched[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler == SIG_IGN && keepsAnInheritedIgnore(watched[i])) continue;
    sigaction(watched[i], &action, nullptr);
    caught_[i] = true;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

SignalFlags::~SignalFlags() {
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  for (std::size_t i = 0; i < watchedCount; ++i) {
    if (caught_[i]) sigaction(watched[i], &previous_[i], nullptr);
  }
  wakeWriteFd = -1;
  close(wakeRead_);
  close(wakeWrite_);
}

std::vector<int> SignalFlags::take() {
  // The pipe first: a signal after this leaves its mark and a byte for the next wake-up.
  unsigned char bytes[64];
  while (read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
  std::vector<std::pair<std::uint32_t, int>> marked;
  for (std::size_t i = 0; i < watchedCount; ++i) {
    if (std::uint32_t arrival = arrivals[i].exchange(0)) marked.emplace_back(arrival, watched[i]);
  }
  std::sort(marked.begin(), marked.end());
  std::vector<int> signals;
  for (const auto& [arrival, signal] : marked) signals.push_back(signal);
  return signals;
}

bool SignalFlags::catches(int signal) const {
  std::size_t index = indexOf(signal);
  return index < watchedCount && caught_[index];
}

void SignalFlags::stopProcess() {
  // Continued while the terminal was being given back: the stop is undone already.
  if (arrivals[indexOf(SIGCONT)].load() != 0) return;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace cavedart::platform::terminal
