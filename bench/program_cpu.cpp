// The whole program's CPU time: per second of flight at the default pace, with a key held, and while
// the prompt waits. It runs the real executable on a pty with libvterm as the terminal, then in its
// window on a virtual X display (with the renderer it chooses there, and with OpenGL on Mesa), and
// reads the processor time the kernel charged to it and how often its threads woke.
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

#include <thread>

#include "tests/e2e/game_view.hpp"
#include "tests/e2e/pty_terminal.hpp"
#include "tests/e2e/window_session.hpp"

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

// Times a thread was woken: its voluntary context switches, summed over the process's threads.
long long wakeUps(pid_t pid) {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:")) total += std::stoll(line.substr(24));
    }
  }
  return total;
}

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

Sample sample(const WindowGame& game) {
  return {cpuNanoseconds(game.pid()), wakeUps(game.pid()), Clock::now(), std::nullopt, 0};
}

void report(const char* host, const char* phase, const Sample& from, const Sample& to) {
  const double seconds = std::chrono::duration<double>(to.when - from.when).count();
  const double cpu_ms = static_cast<double>(to.cpu_ns - from.cpu_ns) / 1e6;
  std::printf("%-25s %-18s %7.1f %9.3f %10.4f %9.1f", host, phase, seconds, cpu_ms, cpu_ms / 10.0 / seconds,
              static_cast<double>(to.wakeUps - from.wakeUps) / seconds);
  if (!to.frames || !from.frames) {
    std::printf(" %8s %12s\n", "-", "-");
    return;
  }
  const int frames = *to.frames - *from.frames;
  std::printf(" %8.1f %12.0f\n", frames / seconds,
              frames > 0 ? static_cast<double>(to.bytes - from.bytes) / frames : 0.0);
}

bool measure(KeyboardProtocol protocol, milliseconds flight) {
  const char* name =
      protocol == KeyboardProtocol::releases ? "terminal with releases" : "terminal without releases";
  Launch launch;
  launch.program = CAVEDART_EXECUTABLE;
  launch.protocol = protocol;
  PtyTerminal terminal(launch);
  GameView view(terminal);
  if (!terminal.waitFor([&] { return view.find(">>") && view.cell(1, 40).glyph != " "; })) return false;

  Sample start = sample(terminal);
  terminal.readFor(flight);
  report(name, "flight", start, sample(terminal));

  // Left and right in turn: in the middle rows the ship can never hit the cave going sideways.
  start = sample(terminal);
  const auto until = Clock::now() + flight / 2;
  for (bool right = true; Clock::now() < until; right = !right) {
    const auto turn = std::min(until, Clock::now() + milliseconds{700});
    terminal.holdUntil({right ? TestKey::right : TestKey::left}, [&] { return Clock::now() >= turn; });
  }
  report(name, "flight, keys held", start, sample(terminal));

  const auto atPrompt = [&] {
    return view.text(22, 12, 16) == "Play again?(y/n)" && terminal.cursorVisible();
  };
  if (!terminal.holdUntil({TestKey::up}, atPrompt)) return false;
  terminal.readFor(milliseconds{200});
  start = sample(terminal);
  terminal.readFor(flight / 2);
  report(name, "prompt", start, sample(terminal));

  terminal.type("n");
  terminal.tap({TestKey::enter});
  return terminal.waitForExit().has_value();
}

// The same three phases in the window, keys held with xdotool as a person holds them.
bool measureWindow(const char* name, std::vector<std::string> environment, milliseconds flight) {
  WindowLaunch launch;
  launch.environment = std::move(environment);
  WindowSession session(launch);
  if (!session.flying()) return false;
  WindowGame& game = session.game;

  Sample start = sample(game);
  std::this_thread::sleep_for(flight);
  report(name, "flight", start, sample(game));

  start = sample(game);
  const auto until = Clock::now() + flight / 2;
  for (bool right = true; Clock::now() < until; right = !right) {
    const auto hold = std::min<Clock::duration>(until - Clock::now(), milliseconds{700});
    const std::string key = right ? "Right" : "Left";
    game.keys(
        {"keydown", key, "sleep", std::to_string(std::chrono::duration<double>(hold).count()), "keyup", key});
  }
  report(name, "flight, keys held", start, sample(game));

  if (!session.crashIntoCeiling()) return false;
  std::this_thread::sleep_for(milliseconds{200});
  start = sample(game);
  std::this_thread::sleep_for(flight / 2);
  report(name, "prompt", start, sample(game));

  game.keys({"type", "n"});
  game.keys({"key", "Return"});
  return game.waitForExit().has_value();
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [seconds of flight]\n", argv[0]);
    return 2;
  }
  std::printf("%-25s %-18s %7s %9s %10s %9s %8s %12s\n", "host", "phase", "seconds", "cpu_ms", "%_of_core",
              "wakes/s", "frames/s", "bytes/frame");
  for (const KeyboardProtocol protocol : {KeyboardProtocol::releases, KeyboardProtocol::legacy}) {
    if (!measure(protocol, milliseconds{seconds * 1000})) {
      std::fprintf(stderr, "the game did not reach the state to measure\n");
      return 1;
    }
  }
  // Under Xvfb OpenGL is Mesa's llvmpipe, which draws on the processor, so the window takes SDL's
  // software renderer; the OpenGL run shows what that choice saves. With a graphics card the drawing
  // is the card's.
  if (!measureWindow("window", {}, milliseconds{seconds * 1000}) ||
      !measureWindow("window, OpenGL llvmpipe", {"SDL_RENDER_DRIVER=opengl"}, milliseconds{seconds * 1000})) {
    std::fprintf(stderr, "the game in its window did not reach the state to measure\n");
    return 1;
  }
  return 0;
}
