/*
 * Sends bytes to a descriptor that may not take them all at once, holding back the rest in order.
 * A later send puts its bytes behind that rest, and finish waits a limited time for it to drain.
 */
#include "platform/terminal/terminal_writer.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace cavedart::platform::terminal {

bool TerminalWriter::send(std::string_view bytes) {
  pending_ += bytes;
  std::size_t done = 0;
  while (done < pending_.size()) {
    ssize_t written = write(fd_, pending_.data() + done, pending_.size() - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    // EAGAIN means full for now, so the rest is kept; another error drops it and reports failure.
    if (errno != EAGAIN) {
      pending_.clear();
      return false;
    }
    break;
  }
  pending_.erase(0, done);
  return true;
}

void TerminalWriter::finish(std::string_view bytes, std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + patience;
  if (!send(bytes)) return;
  while (!idle() && !stalled_) {
    // Worked out afresh each round, so interrupted or partial progress does not extend the
    // patience.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd terminal{fd_, POLLOUT, 0};
    if (left.count() <= 0 || poll(&terminal, 1, static_cast<int>(left.count())) == 0) {
      stalled_ = true;
    } else if (!flush()) {
      return;
    }
  }
  pending_.clear();
}

}  // namespace cavedart::platform::terminal
