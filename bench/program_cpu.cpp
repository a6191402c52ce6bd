// The whole program's CPU time: per second of flight at the default pace, with a key held, and while
// the prompt waits. It runs the real executable on a pty with libvterm as the terminal, side by side with
// a floor program running at the same time that only wakes 18 times a second and writes a frame's 400
// bytes, then in its window on a virtual X display (with the renderer it chooses there, and with OpenGL on
// Mesa), and reads the processor time the kernel charged to it and how often its threads woke.
//
//   cavedart_program_cpu [seconds of flight, default 10]
#include <pty.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::exit(1);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(slave_, STDOUT_FILENO);
      execl(FLOOR_EXECUTABLE, FLOOR_EXECUTABLE, static_cast<char*>(nullptr));
      _exit(127);
    }
    reader_ = std::thread([this] {
      char buffer[65536];
      while (read(master_, buffer, sizeof buffer) > 0) {
      }
    });
  }
  ~FloorProgram() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(slave_);  // the last of the pty's side: the reader's read fails and it ends
    reader_.join();
    close(master_);
  }
  FloorProgram(const FloorProgram&) = delete;
  FloorProgram& operator=(const FloorProgram&) = delete;
  long long cpu_ns() const { return cpuNanoseconds(pid_); }

 private:
  int master_ = -1;
  int slave_ = -1;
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
  std::printf("\n");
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
