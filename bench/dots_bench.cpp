// The dots of the page over the 2,000-frame flight, the same frame again, and a full repaint: time,
// allocations and dots changed per frame. Each benchmark iteration is one frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/allocation_count.hpp"
#include "bench/present_flight.hpp"
#include "platform/dots/font_file.hpp"
#include "platform/dots/page_dots.hpp"

namespace cavedart::bench {
namespace {

using platform::Cell;
using platform::DisplayFrame;
using platform::dots::BlinkPhase;
using platform::dots::DotRect;
using platform::dots::PageDots;

const platform::dots::Font& font() {
  static const platform::dots::Font loaded = platform::dots::loadFontFile(platform::dots::defaultFontPath);
  return loaded;
}

DisplayFrame frameOf(const std::vector<Cell>& cells, bool colour = true) {
  return DisplayFrame{cells, PresentFlight::columns, PresentFlight::rows, colour, {}, 0};
}

// Each frame drawn by `next` over a drawn first frame: time, allocations and changed dots per frame.
template <typename Next>
void drawFrames(benchmark::State& state, Next next) {
  PageDots dots(font());
  dots.draw(frameOf(flight()[0]), BlinkPhase{});
  double changedDots = 0;
  std::size_t frame = 0;
  const std::uint64_t allocationsBefore = allocationsSoFar();
  for (auto _ : state) {
    DotRect changed = dots.draw(next(frame++), BlinkPhase{});
    benchmark::DoNotOptimize(dots.dots().data());
    changedDots += static_cast<double>(changed.width) * changed.height;
  }
  const std::uint64_t allocations = allocationsSoFar() - allocationsBefore;
  state.counters["allocations/frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["changed_dots/frame"] = benchmark::Counter(changedDots, benchmark::Counter::kAvgIterations);
}

void flightFrame(benchmark::State& state) {
  const auto& frames = flight();
  drawFrames(state, [&frames](std::size_t frame) { return frameOf(frames[(frame + 1) % frames.size()]); });
  state.counters["cells/frame"] = cellsChangedPerFrame();
}
BENCHMARK(flightFrame)->Iterations(flightFrames)->Unit(benchmark::kMicrosecond);

void stillFrame(benchmark::State& state) {
  const auto& first = flight()[0];
  drawFrames(state, [&first](std::size_t) { return frameOf(first); });
}
BENCHMARK(stillFrame)->Unit(benchmark::kMicrosecond);

// Colour and black and white by turns: every dot drawn again, as after a change of mode
void wholePicture(benchmark::State& state) {
  const auto& first = flight()[0];
  drawFrames(state, [&first](std::size_t frame) { return frameOf(first, frame % 2 == 0); });
}
BENCHMARK(wholePicture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cavedart::bench
