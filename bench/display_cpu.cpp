// The whole pipeline as a person runs it, each on a virtual X display of its own and all at the same
// time: the game in its window with its X server; the game in xterm, with xterm and its X server; and
// the floor program writing a strip into a window of its own, with its X server. Their CPU time per
// second of flight, with keys held, paused and at the prompt; beside that, from the X servers' own account of
// what was drawn, the pixels the window sends a frame against the area of the cells that change, and
// the games' peak memory.
//
//   cavedart_display_cpu [seconds of flight, default 10]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_probe.hpp"
#include "bench/x_damage.hpp"
#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/scripted/scripted_platform.hpp"
#include "screen_picture/page_dots.hpp"
#include "screen_picture/picture_fit.hpp"
#include "tests/e2e/window_session.hpp"
#include "tests/support/child_process.hpp"

// Last: its macros (None, Status) would clash with names above
#include <X11/Xlib.h>

namespace {

using namespace cavedart::e2e;
using cavedart::bench::cpuNanoseconds;
using cavedart::bench::peakKilobytes;
using Clock = std::chrono::steady_clock;

// A program started on a display of its own, with that display's X server.
class OnItsOwnDisplay {
 public:
  explicit OnItsOwnDisplay(const std::vector<std::string>& command) : display_(1920, 1080) {
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_ = cavedart::tests::startProgram(
        command, {.input = quiet,
                  .output = quiet,
                  .error = quiet,
                  .environment = cavedart::tests::environmentWith("DISPLAY=" + display_.name())});
    close(quiet);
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

}  // namespace

int main(int argc, char** argv) {
  const int seconds = cavedart::bench::flightSeconds(argc, argv);
  if (seconds == 0) return 2;
  const cavedart::bench::OwnStateFolder state;
  std::printf("Each on an X server of its own, at the same time:\n\n");
  if (!measurePipelines(milliseconds{seconds * 1000})) {
    std::fprintf(stderr, "the game in its window or in xterm did not reach the state to measure\n");
    return 1;
  }
  return 0;
}
