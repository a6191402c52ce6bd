// The window's start: from the exec of the program to the first picture its X server draws, over a
// few starts, each on a virtual X display of its own.
//
//   cavedart_first_picture
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench/process_probe.hpp"
#include "bench/x_damage.hpp"
#include "tests/e2e/window_game.hpp"

namespace {

using namespace cavedart::e2e;
using Clock = std::chrono::steady_clock;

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

}  // namespace

int main() {
  const cavedart::bench::OwnStateFolder state;
  measureFirstPicture();
  return 0;
}
