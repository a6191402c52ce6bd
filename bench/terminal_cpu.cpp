// The whole program's CPU time on a pty, with libvterm as the terminal, per second of flight at the
// default pace, with keys held, paused, and while the prompt waits; side by side with a floor program running
// at the same time that only wakes 18 times a second and writes a frame's 400 bytes. With and without
// the keyboard protocol's key releases.
//
//   cavedart_terminal_cpu [seconds of flight, default 10]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_probe.hpp"
#include "tests/e2e/game_view.hpp"
#include "tests/e2e/pty_terminal.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/pseudo_terminal.hpp"

namespace {

using namespace cavedart::e2e;
using cavedart::bench::cpuNanoseconds;
using cavedart::bench::wakeUps;
using Clock = std::chrono::steady_clock;

struct Sample {
  long long cpu_ns;
  long long wakeUps;
  Clock::time_point when;
  std::optional<int> frames;  // the synchronized frames a terminal received; none for a window
  std::size_t bytes;
};

Sample sample(const PtyTerminal& terminal) {
  return {cpuNanoseconds(terminal.pid()), wakeUps(terminal.pid()), Clock::now(),
          terminal.controls().synchronizedFrames(), terminal.output().size()};
}

// Returns the CPU milliseconds per second.
double report(const char* host, const char* phase, const Sample& from, const Sample& to) {
  const double seconds = std::chrono::duration<double>(to.when - from.when).count();
  const double cpu_ms = static_cast<double>(to.cpu_ns - from.cpu_ns) / 1e6;
  std::printf("%-25s %-18s %7.1f %9.3f %10.4f %9.1f", host, phase, seconds, cpu_ms, cpu_ms / 10.0 / seconds,
              static_cast<double>(to.wakeUps - from.wakeUps) / seconds);
  if (!to.frames || !from.frames) {
    std::printf(" %8s %12s\n", "-", "-");
    return cpu_ms / seconds;
  }
  const int frames = *to.frames - *from.frames;
  std::printf(" %8.1f %12.0f\n", frames / seconds,
              frames > 0 ? static_cast<double>(to.bytes - from.bytes) / frames : 0.0);
  return cpu_ms / seconds;
}

struct Flight {
  double withoutKeys = 0;  // CPU time over the floor program's in the same time
  double withKeys = 0;
};

// Left and right in turn: in the middle rows the ship can never hit the cave going sideways.
void holdKeys(PtyTerminal& terminal, milliseconds duration) {
  const auto until = Clock::now() + duration;
  for (bool right = true; Clock::now() < until; right = !right) {
    const auto turn = std::min(until, Clock::now() + milliseconds{700});
    terminal.holdUntil({right ? TestKey::right : TestKey::left}, [&] { return Clock::now() >= turn; });
  }
}

// The floor program, run beside the game over the same time so that both meet the same load: on a
// pty of its own whose other side a thread reads.
class FloorProgram {
 public:
  FloorProgram() {
    pid_ = cavedart::tests::startProgram({FLOOR_EXECUTABLE}, {.output = pty_.slave()});
    reader_ = std::thread([this] {
      char buffer[65536];
      while (read(pty_.master(), buffer, sizeof buffer) > 0) {
      }
    });
  }
  ~FloorProgram() {
    cavedart::tests::endChild(pid_);
    pty_.closeSlave();  // the last of the pty's side: the reader's read fails and it ends
    reader_.join();
  }
  FloorProgram(const FloorProgram&) = delete;
  FloorProgram& operator=(const FloorProgram&) = delete;
  long long cpu_ns() const { return cpuNanoseconds(pid_); }

 private:
  cavedart::tests::PseudoTerminal pty_;
  pid_t pid_ = -1;
  std::thread reader_;
};

// Reports the phase and returns the program's CPU time over the floor's.
double reportBeside(const char* protocol, const char* phase, const Sample& from, const Sample& to,
                    long long floorFrom_ns, long long floorTo_ns) {
  const double cpu = report(protocol, phase, from, to);
  const double seconds = std::chrono::duration<double>(to.when - from.when).count();
  const double floorCpu = static_cast<double>(floorTo_ns - floorFrom_ns) / 1e6 / seconds;
  std::printf("%-25s %-18s %7.1f %9.3f %10.4f\n", "  floor beside it", phase, seconds, floorCpu * seconds,
              floorCpu / 10.0);
  return cpu / floorCpu;
}

std::optional<Flight> measure(KeyboardProtocol protocol, milliseconds flight) {
  const char* name =
      protocol == KeyboardProtocol::releases ? "terminal with releases" : "terminal without releases";
  Launch launch;
  launch.program = CAVEDART_EXECUTABLE;
  launch.protocol = protocol;
  PtyTerminal terminal(launch);
  GameView view(terminal);
  if (!terminal.waitFor([&] { return view.find(">>") && view.cell(1, 40).glyph != " "; })) return {};

  Flight cost;
  FloorProgram floor;
  terminal.readFor(milliseconds{200});
  Sample start = sample(terminal);
  long long floorStart_ns = floor.cpu_ns();
  terminal.readFor(flight);
  cost.withoutKeys = reportBeside(name, "flight", start, sample(terminal), floorStart_ns, floor.cpu_ns());

  start = sample(terminal);
  floorStart_ns = floor.cpu_ns();
  holdKeys(terminal, flight / 2);
  cost.withKeys =
      reportBeside(name, "flight, keys held", start, sample(terminal), floorStart_ns, floor.cpu_ns());

  // Paused as when the terminal loses the focus; a key goes on
  terminal.send("\x1b[O");
  terminal.readFor(milliseconds{200});
  start = sample(terminal);
  terminal.readFor(flight / 2);
  report(name, "paused", start, sample(terminal));
  terminal.type("a");

  const auto atPrompt = [&] {
    return view.text(22, 12, 16) == "Play again?(y/n)" && terminal.cursorVisible();
  };
  if (!terminal.holdUntil({TestKey::up}, atPrompt)) return {};
  terminal.readFor(milliseconds{200});
  start = sample(terminal);
  terminal.readFor(flight / 2);
  report(name, "prompt", start, sample(terminal));

  terminal.type("n");
  terminal.tap({TestKey::enter});
  if (!terminal.waitForExit()) return {};
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = cavedart::bench::flightSeconds(argc, argv);
  if (seconds == 0) return 2;
  const cavedart::bench::OwnStateFolder state;
  std::printf("%-25s %-18s %7s %9s %10s %9s %8s %12s\n", "host", "phase", "seconds", "cpu_ms", "%_of_core",
              "wakes/s", "frames/s", "bytes/frame");
  const milliseconds flight{seconds * 1000};
  std::optional<Flight> costs[2];
  int index = 0;
  for (const KeyboardProtocol protocol : {KeyboardProtocol::releases, KeyboardProtocol::legacy}) {
    costs[index] = measure(protocol, flight);
    if (!costs[index++]) {
      std::fprintf(stderr, "the game did not reach the state to measure\n");
      return 1;
    }
  }
  std::printf("\n%-17s %14s %14s\n", "times the floor", "flight", "keys held");
  const char* names[] = {"with releases", "without releases"};
  for (int i = 0; i < 2; ++i) {
    std::printf("%-17s %14.2f %14.2f\n", names[i], costs[i]->withoutKeys, costs[i]->withKeys);
  }
  return 0;
}
