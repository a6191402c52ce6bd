/*
 * Sends the terminal a query and uses its answer as the mark that everything sent before it has
 * been read. The bytes run through a KeyDecoder whose sink ignores the keys, so that only its
 * device-attributes flag decides when to stop.
 */
#include "hosts/terminal/input_drain.hpp"

#include "process/write_all.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <span>

#include "frame_handling/host_clock.hpp"
#include "hosts/terminal/keys/key_decoder.hpp"
#include "hosts/terminal/tty.hpp"

namespace cavedart::platform::terminal {
namespace {

// The key decoder counts in whole milliseconds.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(steadyNow()).count();
}

class Discard final : public KeyboardSink {
 public:
  void scanByte(std::uint8_t) override {}
  void keyStroke(const KeyStroke&) override {}
};

}  // namespace

void drainUntilAnswered(int terminalFd, Nanoseconds timeout) {
  if (!writeAll(terminalFd, "\x1b[c")) return;
  // The decoder finds the answer however the reads split it, and takes the keys before it whole
  Discard discard;
  KeyDecoder decoder(discard);
  const Nanoseconds until = steadyNow() + timeout;
  while (!decoder.deviceAttributesSeen()) {
    // The deadline is set once, so interrupted or short reads cannot stretch the wait. The cast
    // cuts off fractions: under 1 ms left counts as 0 and ends it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - steadyNow());
    if (left.count() <= 0) return;
    pollfd terminal{terminalFd, POLLIN, 0};
    int ready = ::poll(&terminal, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (terminal.revents & POLLIN) == 0) return;
    std::uint8_t bytes[256];
    ssize_t count = read(terminalFd, bytes, sizeof bytes);
    // These two go back to the deadline check; end of input or another error gives up.
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) return;
    decoder.feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)), now_ms());
  }
}

}  // namespace cavedart::platform::terminal
