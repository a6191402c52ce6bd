#include "hosts/terminal/input_drain.hpp"

#include "process/write_all.hpp"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>

#include "hosts/terminal/keys/key_decoder.hpp"
#include "hosts/terminal/tty.hpp"

namespace cavedart::platform::terminal {
namespace {

std::int64_t now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class Discard final : public KeyboardSink {
 public:
  void scanByte(std::uint8_t) override {}
  void keyStroke(const KeyStroke&) override {}
};

}  // namespace

void drainUntilAnswered(int terminalFd, std::int64_t timeout_ms) {
  if (!writeAll(terminalFd, "\x1b[c")) return;
  // The decoder finds the answer however the reads split it, and takes the keys before it whole
  Discard discard;
  KeyDecoder decoder(discard);
  const std::int64_t until_ms = now_ms() + timeout_ms;
  while (!decoder.deviceAttributesSeen()) {
    std::int64_t left_ms = until_ms - now_ms();
    if (left_ms <= 0) return;
    pollfd terminal{terminalFd, POLLIN, 0};
    int ready = ::poll(&terminal, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (terminal.revents & POLLIN) == 0) return;
    std::uint8_t bytes[256];
    ssize_t count = read(terminalFd, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) return;
    decoder.feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)), now_ms());
  }
}

}  // namespace cavedart::platform::terminal
