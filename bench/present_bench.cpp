// The presenter against ncurses over the same 2,000-frame flight: bytes written to the terminal and
// CPU time per frame. Each benchmark iteration is one frame.
#include <benchmark/benchmark.h>
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/present_flight.hpp"
#include "hosts/terminal/present/colour_palette.hpp"
#include "hosts/terminal/present/glyph_output.hpp"
#include "hosts/terminal/present/presenter.hpp"
#include "pc_text/code_page_437.hpp"

namespace cavedart::bench {
namespace {

using platform::Cell;
using platform::terminal::ColourDepth;
using platform::terminal::TerminalSize;

// The width follows the columns given to a cell: 40 cells at two columns each make a terminal of
// 80 by 43, at one column 40 by 43.
TerminalSize terminalFor(int cellColumns) {
  return TerminalSize{PresentFlight::columns * cellColumns, PresentFlight::rows};
}

// Bytes per frame over the flight, its largest frame, and the cells that change in a frame.
void reportBytes(benchmark::State& state, double totalBytes, std::size_t largest) {
  // kAvgIterations makes the library divide the total by the iterations, which are frames here.
  // The largest frame is a plain value and must not be divided.
  state.counters["bytes/frame"] = benchmark::Counter(totalBytes, benchmark::Counter::kAvgIterations);
  state.counters["largest"] = static_cast<double>(largest);
  state.counters["cells/frame"] = cellsChangedPerFrame();
}

void presenter(benchmark::State& state, ColourDepth depth, int cellColumns) {
  TerminalSize size = terminalFor(cellColumns);
  const auto& frames = flight();
  // One presenter serves the whole run, so each frame is presented after the one before it, as in
  // play. Making it inside the loop would time a first frame every time.
  platform::terminal::Presenter presenter(platform::terminal::TerminalTraits{depth, true});
  std::string out;
  double totalBytes = 0;
  std::size_t largest = 0;
  std::size_t frame = 0;
  for (auto _ : state) {
    // Emptied each time so that its size below counts one frame's bytes; the string's storage can
    // be used again.
    out.clear();
    platform::DisplayFrame shown{
        frames[frame % frames.size()], PresentFlight::columns, PresentFlight::rows, true, {}};
    presenter.present(shown, size, out);
    benchmark::DoNotOptimize(out.data());
    totalBytes += static_cast<double>(out.size());
    largest = std::max(largest, out.size());
    ++frame;
  }
  reportBytes(state, totalBytes, largest);
}
// The fixed count equals the frames in the flight, so each is shown once and the averages cover
// the whole course, not a part that depends on the machine's speed.
BENCHMARK_CAPTURE(presenter, palette256_twoColumnsACell, ColourDepth::palette256, 2)
    ->Iterations(flightFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presenter, trueColour_twoColumnsACell, ColourDepth::trueColour, 2)
    ->Iterations(flightFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presenter, ansi16_twoColumnsACell, ColourDepth::ansi16, 2)
    ->Iterations(flightFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presenter, palette256_oneColumnACell, ColourDepth::palette256, 1)
    ->Iterations(flightFrames)
    ->Unit(benchmark::kMicrosecond);

// A page that stays as it is, as at the prompt or between the ship's moves: what a frame costs that
// has nothing to write.
void presenterStillPage(benchmark::State& state) {
  TerminalSize size = terminalFor(2);
  platform::terminal::Presenter presenter(platform::terminal::TerminalTraits{ColourDepth::palette256, true});
  platform::DisplayFrame shown{flight()[100], PresentFlight::columns, PresentFlight::rows, true, {}};
  std::string out;
  // The first showing of the page happens before the timed loop, so only repeats are measured.
  presenter.present(shown, size, out);
  for (auto _ : state) {
    out.clear();
    presenter.present(shown, size, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(presenterStillPage)->Unit(benchmark::kMicrosecond);

// ncurses on a file as its terminal (TERM xterm-256color), drawing the same cells with the same
// glyphs and the nearest of 256 colours, through its own optimised refresh.
void ncurses(benchmark::State& state, int cellColumns) {
  TerminalSize size = terminalFor(cellColumns);
  std::setlocale(LC_ALL, "C.UTF-8");
  // The terminal is a plain file, which has no window size to report. ncurses takes the size from
  // these variables, so they must be set before newterm.
  setenv("COLUMNS", std::to_string(size.columns).c_str(), 1);
  setenv("LINES", std::to_string(size.rows).c_str(), 1);
  std::FILE* terminal = std::tmpfile();
  std::FILE* keys = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm("xterm-256color", terminal, keys);
  set_term(screen);
  start_color();
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      // Pair 0 is ncurses' own default, so numbering starts at 1 and runs to 1 + 15 + 16 * 7 =
      // 128.
      init_pair(static_cast<short>(1 + foreground + 16 * background),
                static_cast<short>(platform::terminal::palette256Of(foreground)),
                static_cast<short>(platform::terminal::palette256Of(background)));
    }
  }
  curs_set(0);
  refresh();
  std::fflush(terminal);
  // The bytes of the start-up and the first clear lie before this mark, so they are not charged to
  // a frame.
  long written = std::ftell(terminal);

  const auto& frames = flight();
  double totalBytes = 0;
  std::size_t largest = 0;
  std::size_t frame = 0;
  for (auto _ : state) {
    const std::vector<Cell>& cells = frames[frame % frames.size()];
    for (int row = 0; row < PresentFlight::rows; ++row) {
      for (int column = 0; column < PresentFlight::columns; ++column) {
        Cell cell = cells[static_cast<std::size_t>(row) * PresentFlight::columns + column];
        // The same numbering as at init_pair: attribute 0x1E has foreground 14 and background 1,
        // giving pair 31. Bit 7 is left out of the background because it selects blinking.
        auto pair = static_cast<short>(1 + (cell.attribute & 15) + 16 * ((cell.attribute >> 4) & 7));
        attr_t attributes = (cell.attribute & 0x80) != 0 ? A_BLINK : A_NORMAL;
        // At one column a cell only the left code is read, so the 0 on the right is never drawn.
        platform::terminal::ColumnCodes codes = cellColumns == 2
                                                    ? platform::terminal::doubleWidthCodes(cell.character)
                                                    : platform::terminal::ColumnCodes{cell.character, 0};
        for (int part = 0; part < cellColumns; ++part) {
          // setcchar reads a wide string, so the glyph needs the closing zero.
          wchar_t glyph[2] = {
              static_cast<wchar_t>(platform::codePage437[part == 0 ? codes.left : codes.right]), 0};
          cchar_t drawn;
          setcchar(&drawn, glyph, attributes, pair, nullptr);
          mvadd_wch(row, column * cellColumns + part, &drawn);
        }
      }
    }
    refresh();
    std::fflush(terminal);
    long now = std::ftell(terminal);
    // The file only grows, so the difference between two positions is what this frame wrote.
    totalBytes += static_cast<double>(now - written);
    largest = std::max(largest, static_cast<std::size_t>(now - written));
    written = now;
    ++frame;
  }
  // The screen is ended and deleted before its streams are closed, since it still writes to them.
  // Those last bytes come after the loop and stay out of the totals.
  endwin();
  delscreen(screen);
  std::fclose(keys);
  std::fclose(terminal);
  reportBytes(state, totalBytes, largest);
}
// The same frame count as for the presenter, so both are averaged over the same pages.
BENCHMARK_CAPTURE(ncurses, palette256_twoColumnsACell, 2)
    ->Iterations(flightFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ncurses, palette256_oneColumnACell, 1)
    ->Iterations(flightFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cavedart::bench
