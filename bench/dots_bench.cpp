// The dots of the page over the 2,000-frame flight, the same frame again, and a full repaint: time,
// allocations, dots changed, and the areas a window sends again and their dots, per frame; and the
// flight drawn on through the pixel maps at the window's default size. Each benchmark iteration is
// one frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/allocation_count.hpp"
#include "bench/present_flight.hpp"
#include "screen_picture/font_file.hpp"
#include "screen_picture/page_dots.hpp"
#include "screen_picture/picture_fit.hpp"
#include "screen_picture/pixel_map.hpp"

namespace cavedart::bench {
namespace {

using platform::Cell;
using platform::DisplayFrame;
using platform::dots::BlinkPhase;
using platform::dots::DotRect;
using platform::dots::PageDots;

const platform::dots::Font& font() {
  static const platform::dots::Font loaded = platform::dots::loadFontFile(CAVEDART_FONT_FILE);
  return loaded;
}

DisplayFrame frameOf(const std::vector<Cell>& cells, bool colour = true) {
  return DisplayFrame{cells, PresentFlight::columns, PresentFlight::rows, colour, {}, 0};
}

// Each frame drawn by `next` over a drawn first frame, and then by `show` from the dots: time,
// allocations, changed dots and changed areas per frame.
template <typename Next, typename Show>
void drawFrames(benchmark::State& state, Next next, Show show) {
  PageDots dots(font());
  dots.draw(frameOf(flight()[0]), BlinkPhase{});
  double changedDots = 0;
  double areas = 0;
  double areaDots = 0;
  std::size_t frame = 0;
  const std::uint64_t allocationsBefore = allocationsSoFar();
  for (auto _ : state) {
    DotRect changed = dots.draw(next(frame++), BlinkPhase{});
    show(dots);
    benchmark::DoNotOptimize(dots.dots().data());
    changedDots += static_cast<double>(changed.width) * changed.height;
    areas += static_cast<double>(dots.changedAreas().size());
    for (const DotRect& area : dots.changedAreas()) areaDots += static_cast<double>(area.width) * area.height;
  }
  const std::uint64_t allocations = allocationsSoFar() - allocationsBefore;
  state.counters["allocations/frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["changed_dots/frame"] = benchmark::Counter(changedDots, benchmark::Counter::kAvgIterations);
  state.counters["areas/frame"] = benchmark::Counter(areas, benchmark::Counter::kAvgIterations);
  state.counters["area_dots/frame"] = benchmark::Counter(areaDots, benchmark::Counter::kAvgIterations);
}

template <typename Next>
void drawFrames(benchmark::State& state, Next next) {
  drawFrames(state, next, [](const PageDots&) {});
}

void flightFrame(benchmark::State& state) {
  const auto& frames = flight();
  drawFrames(state, [&frames](std::size_t frame) { return frameOf(frames[(frame + 1) % frames.size()]); });
  state.counters["cells/frame"] = cellsChangedPerFrame();
}
BENCHMARK(flightFrame)->Iterations(flightFrames)->Unit(benchmark::kMicrosecond);

// The flight on into a window's pixels at its default size, twice the dots across, as the window does.
void flightFrameInPixels(benchmark::State& state) {
  const DotRect size = platform::dots::pictureAtScale(2);
  const platform::dots::PixelMap map(size.width, size.height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height);
  const auto& frames = flight();
  drawFrames(
      state, [&frames](std::size_t frame) { return frameOf(frames[(frame + 1) % frames.size()]); },
      [&](const PageDots& dots) {
        for (const DotRect& area : dots.changedAreas())
          map.draw(dots.dots(), area, platform::dots::PixelFormat{}, pixels.data(), size.width);
        benchmark::DoNotOptimize(pixels.data());
      });
}
BENCHMARK(flightFrameInPixels)->Iterations(flightFrames)->Unit(benchmark::kMicrosecond);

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
