// The whole program's CPU time: per second of flight at the default pace, with a key held, and while
// the prompt waits, side by side with a floor program that only wakes 18 times a second and writes a
// frame's 400 bytes. It runs the real executables on a pty with libvterm as the terminal and reads the
// processor time the kernel charged to them.
//
//   cavedart_program_cpu [seconds of flight, default 10]
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/e2e/game_view.hpp"
#include "tests/e2e/pty_terminal.hpp"

namespace {

using namespace cavedart::e2e;
using Clock = std::chrono::steady_clock;

// Nanoseconds on a processor, summed over the process's threads.
long long cpuNanoseconds(pid_t pid) {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long onCpu = 0;
    schedstat >> onCpu;
    total += onCpu;
  }
  return total;
}

struct Sample {
  long long cpu_ns;
  Clock::time_point when;
  int frames;
  std::size_t bytes;
};

Sample sample(const PtyTerminal& terminal) {
  return {cpuNanoseconds(terminal.pid()), Clock::now(), terminal.controls().synchronizedFrames(),
          terminal.output().size()};
}

// Returns the CPU milliseconds per second.
double report(const char* protocol, const char* phase, const Sample& from, const Sample& to) {
  const double seconds = std::chrono::duration<double>(to.when - from.when).count();
  const double cpu_ms = static_cast<double>(to.cpu_ns - from.cpu_ns) / 1e6;
  const int frames = to.frames - from.frames;
  std::printf("%-17s %-18s %7.1f %9.3f %10.4f %9.1f %12.0f\n", protocol, phase, seconds, cpu_ms,
              cpu_ms / 10.0 / seconds, frames / seconds,
              frames > 0 ? static_cast<double>(to.bytes - from.bytes) / frames : 0.0);
  return cpu_ms / seconds;
}

struct Flight {
  double withoutKeys = 0;  // CPU milliseconds a second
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

std::optional<Flight> measureFloor(milliseconds flight) {
  Launch launch;
  launch.program = FLOOR_EXECUTABLE;
  PtyTerminal terminal(launch);
  terminal.readFor(milliseconds{200});
  Flight floor;
  Sample start = sample(terminal);
  terminal.readFor(flight);
  floor.withoutKeys = report("floor program", "flight", start, sample(terminal));
  start = sample(terminal);
  holdKeys(terminal, flight / 2);
  floor.withKeys = report("floor program", "flight, keys held", start, sample(terminal));
  return floor;
}

std::optional<Flight> measure(KeyboardProtocol protocol, milliseconds flight) {
  const char* name = protocol == KeyboardProtocol::releases ? "with releases" : "without releases";
  Launch launch;
  launch.program = CAVEDART_EXECUTABLE;
  launch.protocol = protocol;
  PtyTerminal terminal(launch);
  GameView view(terminal);
  if (!terminal.waitFor([&] { return view.find(">>") && view.cell(1, 40).glyph != " "; })) return {};

  Flight cost;
  Sample start = sample(terminal);
  terminal.readFor(flight);
  cost.withoutKeys = report(name, "flight", start, sample(terminal));

  start = sample(terminal);
  holdKeys(terminal, flight / 2);
  cost.withKeys = report(name, "flight, keys held", start, sample(terminal));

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
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [seconds of flight]\n", argv[0]);
    return 2;
  }
  std::printf("%-17s %-18s %7s %9s %10s %9s %12s\n", "terminal", "phase", "seconds", "cpu_ms", "%_of_core",
              "frames/s", "bytes/frame");
  const milliseconds flight{seconds * 1000};
  const std::optional<Flight> floor = measureFloor(flight);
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
    std::printf("%-17s %14.2f %14.2f\n", names[i], costs[i]->withoutKeys / floor->withoutKeys,
                costs[i]->withKeys / floor->withKeys);
  }
  return 0;
}
