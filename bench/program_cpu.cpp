// The whole program's CPU time: per second of flight at the default pace, with keys held, paused, and
// while the prompt waits.
//
// First on a pty with libvterm as the terminal, side by side with a floor program running at the same
// time that only wakes 18 times a second and writes a frame's 400 bytes. Then the whole pipeline as a
// person runs it, each on a virtual X display of its own and all at the same time: the game in its
// window with its X server; the game in xterm, with xterm and its X server; and the floor program
// writing a strip into a window of its own, with its X server. Beside that, from the X servers' own
// account of what was drawn: the pixels the window sends a frame against the area of the cells that
// change, the window's peak memory, and the time from exec to its first picture.
//
//   cavedart_program_cpu [seconds of flight, default 10]
#include <fcntl.h>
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
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/x_damage.hpp"
#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/scripted/scripted_platform.hpp"
#include "screen_picture/page_dots.hpp"
#include "screen_picture/picture_fit.hpp"
#include "tests/e2e/game_view.hpp"
#include "tests/e2e/pty_terminal.hpp"
#include "tests/e2e/window_session.hpp"

// Last: its macros (None, Status) would clash with names above
#include <X11/Xlib.h>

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

// The most memory the process has held at once (VmHWM), in kilobytes.
long long peakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6));
  }
  return 0;
}

void quietStandardFiles() {
  const int quiet = open("/dev/null", O_RDWR);
  dup2(quiet, STDIN_FILENO);
  dup2(quiet, STDOUT_FILENO);
  dup2(quiet, STDERR_FILENO);
}

// A program started on a display of its own, with that display's X server.
class OnItsOwnDisplay {
 public:
  explicit OnItsOwnDisplay(std::vector<std::string> command) : display_(1920, 1080) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display_.name().c_str(), 1);
      quietStandardFiles();
      std::vector<char*> argv;
      for (std::string& word : command) argv.push_back(word.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~OnItsOwnDisplay() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  OnItsOwnDisplay(const OnItsOwnDisplay&) = delete;
  OnItsOwnDisplay& operator=(const OnItsOwnDisplay&) = delete;

  const VirtualDisplay& display() const { return display_; }
  pid_t pid() const { return pid_; }
  void keys(const std::vector<std::string>& commands) const {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), commands.begin(), commands.end());
    runOnDisplay(display_, command);
  }

 private:
  VirtualDisplay display_;
  pid_t pid_ = -1;
};

// The game in xterm, 80 x 44 cells of its default font: the xterm, the game it runs, and its X server.
class XtermGame : public OnItsOwnDisplay {
 public:
  XtermGame() : OnItsOwnDisplay({"xterm", "-geometry", "80x44", "-e", CAVEDART_EXECUTABLE}) {}

  // Waits for xterm's window, focuses it and finds the game; false when either did not come.
  bool start() {
    keys({"search", "--sync", "--class", "XTerm", "windowfocus", "--sync"});
    const auto until = Clock::now() + windowDeadline;
    while (Clock::now() < until && game_ <= 0) {
      std::ifstream children("/proc/" + std::to_string(pid()) + "/task/" + std::to_string(pid()) +
                             "/children");
      children >> game_;
      std::this_thread::sleep_for(milliseconds{20});
    }
    return game_ > 0;
  }
  pid_t game() const { return game_; }

 private:
  pid_t game_ = -1;
};

// Left and right in turn, with xdotool as a person holds them: in the middle rows the ship can never
// hit the cave going sideways.
void holdKeysOnDisplay(const std::function<void(const std::vector<std::string>&)>& keys,
                       milliseconds duration) {
  const auto until = Clock::now() + duration;
  for (bool right = true; Clock::now() < until; right = !right) {
    const auto hold = std::min<Clock::duration>(until - Clock::now(), milliseconds{700});
    const std::string key = right ? "Right" : "Left";
    keys(
        {"keydown", key, "sleep", std::to_string(std::chrono::duration<double>(hold).count()), "keyup", key});
  }
}

struct Part {
  const char* name;
  pid_t pid;
};

struct Pipeline {
  const char* name;
  std::vector<Part> parts;
  std::vector<long long> from_ns{};

  void begin() {
    from_ns.clear();
    for (const Part& part : parts) from_ns.push_back(cpuNanoseconds(part.pid));
  }
  // Prints each part's share of one core since begin() and returns the whole's.
  double report(double seconds) const {
    double total = 0;
    std::printf("  %-34s", name);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const double share = static_cast<double>(cpuNanoseconds(parts[i].pid) - from_ns[i]) / 1e7 / seconds;
      total += share;
      std::printf(" %s %.3f", parts[i].name, share);
    }
    std::printf("  = %.3f %% of a core\n", total);
    return total;
  }
};

// Runs `phase` with every pipeline counted, and prints their shares and the window's against the others.
void measurePhase(const char* phase, std::vector<Pipeline*> pipelines, const std::function<void()>& during) {
  for (Pipeline* pipeline : pipelines) pipeline->begin();
  const auto start = Clock::now();
  during();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%s, %.1f s:\n", phase, seconds);
  std::vector<double> shares;
  for (const Pipeline* pipeline : pipelines) shares.push_back(pipeline->report(seconds));
  if (shares[1] > 0) std::printf("  window / xterm pipeline %.2f,", shares[0] / shares[1]);
  std::printf("  window / floor window %.2f\n\n", shares[0] / shares[2]);
}

// Keeps the page the game shows last.
class KeptPage final : public cavedart::platform::Display {
 public:
  cavedart::platform::DisplayClass displayClass() const override {
    return cavedart::platform::DisplayClass::vga;
  }
  cavedart::platform::DisplayStartState startState() const override { return {}; }
  void show(const cavedart::platform::DisplayFrame& frame) override {
    cells.assign(frame.cells.begin(), frame.cells.end());
  }
  void beep() override {}
  std::vector<cavedart::platform::Cell> cells;
};

// How many cells change a frame, on average over frames 100 to 400 of the game's own flight straight
// on from its start, as the window flies it with no key pressed.
double changedCellsPerFrame() {
  constexpr int firstFrame = 100;
  constexpr int lastFrame = 400;
  KeptPage page;
  cavedart::platform::ScriptedKeyboard keyboard;
  cavedart::platform::ScriptedStreams streams;
  cavedart::platform::ScriptedTraps traps;
  const cavedart::ConsoleRedirected redirected;
  cavedart::Machine machine(cavedart::platform::Platform{page, keyboard, streams, traps}, redirected,
                            [](cavedart::Machine&) {});
  cavedart::FlightLoop loop(machine);
  loop.startUp();
  std::vector<cavedart::platform::Cell> before;
  long long changed = 0;
  for (int frame = 1; frame <= lastFrame; ++frame) {
    keyboard.addStep({});
    loop.runFrame();
    if (frame > firstFrame) {
      for (std::size_t cell = 0; cell < page.cells.size() && cell < before.size(); ++cell)
        changed += page.cells[cell] != before[cell];
    }
    before = page.cells;
  }
  return static_cast<double>(changed) / (lastFrame - firstFrame);
}

// The area, in pixels, of this many cells in a window of this size.
double cellsArea(double cells, int windowWidth, int windowHeight) {
  using cavedart::platform::dots::PageDots;
  const cavedart::platform::dots::DotRect picture =
      cavedart::platform::dots::fitPicture(windowWidth, windowHeight);
  const double cellWidth = 16.0 * picture.width / PageDots::width;
  const double cellHeight = 8.0 * picture.height / PageDots::height;
  return cells * cellWidth * cellHeight;
}

void reportDrawing(const char* name, const cavedart::bench::Drawn& from, const cavedart::bench::Drawn& to) {
  const long long pictures = to.pictures - from.pictures;
  if (pictures <= 0) return;
  std::printf("  %-34s %lld pictures, %.0f pixels and %.1f rectangles each\n", name, pictures,
              static_cast<double>(to.pixels - from.pixels) / static_cast<double>(pictures),
              static_cast<double>(to.rectangles - from.rectangles) / static_cast<double>(pictures));
}

// The keyboard's focus goes from every window of the display, as when the player turns to another.
void focusAwayOn(const VirtualDisplay& display) {
  ::Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) return;
  XSetInputFocus(x, None, RevertToNone, CurrentTime);
  XCloseDisplay(x);
}

// The three pipelines side by side, each on its own X server, through flight, keys held and the prompt.
bool measurePipelines(milliseconds flight) {
  WindowSession window;
  XtermGame xterm;
  OnItsOwnDisplay floor({FLOOR_EXECUTABLE, "--window"});
  if (!window.flying() || !xterm.start()) return false;
  const std::optional<Screenshot> shot = window.game.screenshot();
  if (!shot) return false;
  cavedart::bench::DamageWatch windowDrawing(window.display.name());
  cavedart::bench::DamageWatch xtermDrawing(xterm.display().name());

  Pipeline windowPipeline{"window: game, X server",
                          {{"game", window.game.pid()}, {"X", window.display.pid()}}};
  Pipeline xtermPipeline{"xterm: game, xterm, X server",
                         {{"game", xterm.game()}, {"xterm", xterm.pid()}, {"X", xterm.display().pid()}}};
  Pipeline floorPipeline{"floor window: floor, X server",
                         {{"floor", floor.pid()}, {"X", floor.display().pid()}}};
  const std::vector<Pipeline*> pipelines{&windowPipeline, &xtermPipeline, &floorPipeline};

  const cavedart::bench::Drawn windowBefore = windowDrawing.drawn();
  const cavedart::bench::Drawn xtermBefore = xtermDrawing.drawn();
  measurePhase("flight", pipelines, [&] { std::this_thread::sleep_for(flight); });
  std::printf("drawn in the flight (the X servers' account):\n");
  reportDrawing("window", windowBefore, windowDrawing.drawn());
  reportDrawing("xterm", xtermBefore, xtermDrawing.drawn());
  const double cells = changedCellsPerFrame();
  std::printf("  %-34s %.0f pixels a frame (%.1f cells a frame of the game's own flight, %dx%d window)\n\n",
              "the changed cells' area", cellsArea(cells, shot->width, shot->height), cells, shot->width,
              shot->height);

  measurePhase("flight, keys held", pipelines, [&] {
    std::thread xtermKeys([&] {
      holdKeysOnDisplay([&](const std::vector<std::string>& keys) { xterm.keys(keys); }, flight / 2);
    });
    holdKeysOnDisplay([&](const std::vector<std::string>& keys) { window.game.keys(keys); }, flight / 2);
    xtermKeys.join();
  });

  // The window paused by its Pause key, xterm (which sends no Pause key) by the focus going
  window.game.keys({"key", "Pause"});
  focusAwayOn(xterm.display());
  std::this_thread::sleep_for(milliseconds{200});
  measurePhase("paused", pipelines, [&] { std::this_thread::sleep_for(flight / 2); });
  window.game.keys({"key", "a"});
  xterm.keys({"search", "--class", "XTerm", "windowfocus", "--sync", "key", "a"});

  // Taps, not a hold: without key releases the terminal host moves a held key on only as it repeats.
  xterm.keys({"key", "--delay", "80", "--repeat", "40", "Up"});
  if (!window.crashIntoCeiling()) return false;
  std::this_thread::sleep_for(milliseconds{200});
  measurePhase("prompt", pipelines, [&] { std::this_thread::sleep_for(flight / 2); });

  std::printf("peak memory (VmHWM): window's game %lld kB, the game in xterm %lld kB\n\n",
              peakKilobytes(window.game.pid()), peakKilobytes(xterm.game()));
  window.game.keys({"type", "n"});
  window.game.keys({"key", "Return"});
  return window.game.waitForExit().has_value();
}

// From the exec of the program to the first picture its X server draws, over a few starts.
void measureFirstPicture() {
  constexpr int starts = 5;
  std::vector<double> times;
  for (int run = 0; run < starts; ++run) {
    VirtualDisplay display(1920, 1080);
    cavedart::bench::DamageWatch drawing(display.name());
    const auto launched = Clock::now();
    WindowGame game(display, WindowLaunch{});
    const std::optional<Clock::time_point> first = drawing.firstPicture(windowDeadline);
    game.sendSignal(SIGTERM);
    game.waitForExit();
    if (first) times.push_back(std::chrono::duration<double, std::milli>(*first - launched).count());
  }
  std::sort(times.begin(), times.end());
  if (times.empty()) {
    std::printf("exec to first picture: no picture came\n");
    return;
  }
  std::printf("exec to first picture: median %.1f ms, least %.1f ms, most %.1f ms (%zu starts)\n",
              times[times.size() / 2], times.front(), times.back(), times.size());
}

// The games measured keep their flights in a state folder of their own, never the player's.
struct OwnStateFolder {
  OwnStateFolder() {
    char name[] = "/tmp/cavedart-bench-state-XXXXXX";
    if (mkdtemp(name) == nullptr) return;
    path = name;
    setenv("XDG_STATE_HOME", name, 1);
  }
  ~OwnStateFolder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  OwnStateFolder(const OwnStateFolder&) = delete;
  OwnStateFolder& operator=(const OwnStateFolder&) = delete;
  std::string path;
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [seconds of flight]\n", argv[0]);
    return 2;
  }
  const OwnStateFolder state;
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
  std::printf("\nEach on an X server of its own, at the same time:\n\n");
  if (!measurePipelines(flight)) {
    std::fprintf(stderr, "the game in its window or in xterm did not reach the state to measure\n");
    return 1;
  }
  measureFirstPicture();
  return 0;
}
