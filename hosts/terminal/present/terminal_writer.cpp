/*
 * Sends bytes to a descriptor that may refuse some of them, and keeps the unsent rest in pending_
 * in order. send first retries what waits and then writes the new bytes; finish repeats that
 * through flush, sleeping in poll between tries until its deadline. A failed write drops what
 * waited.
 */
#include "hosts/terminal/present/terminal_writer.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

namespace cavedart::platform::terminal {

namespace {

// Writes what the terminal takes now; how much that was, or nothing when it refused.
std::optional<std::size_t> writeNow(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN) {
      break;
    } else if (errno != EINTR) {
      return std::nullopt;
    }
  }
  return done;
}

}  // namespace

bool TerminalWriter::send(std::string_view bytes) {
  if (!pending_.empty()) {
    std::optional<std::size_t> done = writeNow(fd_, pending_);
    if (!done) {
      pending_.clear();
      return false;
    }
    pending_.erase(0, *done);
    // What waits goes first; the new bytes wait behind it.
    if (!pending_.empty()) {
      pending_ += bytes;
      return true;
    }
  }
  std::optional<std::size_t> done = writeNow(fd_, bytes);
  if (!done) return false;
  pending_.assign(bytes.substr(*done));
  return true;
}

void TerminalWriter::finish(std::string_view bytes, Nanoseconds patience) {
  const Nanoseconds until = steadyNow() + patience;
  if (!send(bytes)) return;
  while (!idle() && !stalled_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - steadyNow());
    pollfd terminal{fd_, POLLOUT, 0};
    // A poll interrupted by a signal returns -1, so it goes on to flush and another round. Less
    // than a millisecond left rounds down to 0 and counts as stalled, and stalled_ is never reset.
    if (left.count() <= 0 || poll(&terminal, 1, static_cast<int>(left.count())) == 0) {
      stalled_ = true;
    } else if (!flush()) {
      return;
    }
  }
  pending_.clear();
}

}  // namespace cavedart::platform::terminal
