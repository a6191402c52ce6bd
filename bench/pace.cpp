// The pace the terminal host keeps: frames a second asked against those delivered, with a frame of
// the scrolling cave's size shown every frame, on a pty whose other side reads everything.
//
//   cavedart_pace [seconds per rate, default 3]
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "hosts/terminal/terminal_host.hpp"
#include "tests/support/pseudo_terminal.hpp"

namespace {

using namespace cavedart::platform;
using namespace cavedart::platform::terminal;
using Clock = std::chrono::steady_clock;

class Discard final : public KeyboardSink {
 public:
  void scanByte(std::uint8_t) override {}
  void keyStroke(const KeyStroke&) override {}
};

double deliveredRate(int fps, int seconds) {
  const cavedart::tests::PseudoTerminal terminal;
  const int master = terminal.master();
  const int slave = terminal.slave();
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buffer[65536];
    while (!done) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 50) > 0 && read(master, buffer, sizeof buffer) <= 0) return;
    }
  });
  double rate = 0;
  {
    HostSettings settings;
    settings.frameTime = frameTimeAt(fps);
    settings.queryTimeout = std::chrono::milliseconds(10);
    TerminalHost host(HostFiles{slave, slave, slave, slave}, settings);
    std::vector<Cell> cells(40 * 43, Cell{' ', 0x0A});
    Discard sink;
    // The count starts on a frame's beat: the first frame after the start-up is a short one.
    host.pollAtSample(sink);
    host.pollAtSample(sink);
    const int frames = fps * seconds;
    const Clock::time_point start = Clock::now();
    for (int frame = 0; frame < frames; ++frame) {
      // One new column of cave a frame, as in flight.
      for (int row = 0; row < 40; ++row)
        cells[static_cast<std::size_t>(row * 40 + frame % 40)].character = 0xB2;
      host.show(DisplayFrame{cells, 40, 43, true, CursorView{}});
      host.pollAtSample(sink);
    }
    rate = frames / std::chrono::duration<double>(Clock::now() - start).count();
  }
  done = true;
  reader.join();
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [seconds per rate]\n", argv[0]);
    return 2;
  }
  std::printf("%8s %12s %9s\n", "asked", "delivered", "error_%");
  for (int fps : {18, 60, 120, 500, 1000}) {
    const double rate = deliveredRate(fps, seconds);
    std::printf("%8d %12.3f %9.3f\n", fps, rate, (rate - fps) / fps * 100);
  }
  return 0;
}
