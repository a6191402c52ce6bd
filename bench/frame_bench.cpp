/*
 * Times single game frames and counts their allocations on a platform that costs almost nothing.
 * The stub classes supply console streams, a keyboard that reports the same byte at every sample,
 * and a display and traps that do nothing. flightFrame gives them to a Machine and drives a
 * FlightLoop directly: startUp first, then untimed frames, then the timed ones.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "bench/allocation_count.hpp"
#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "platform/platform.hpp"

namespace cavedart {
namespace {

class QuietDisplay final : public platform::Display {
 public:
  platform::DisplayClass displayClass() const override { return platform::DisplayClass::vga; }
  platform::DisplayStartState startState() const override { return {}; }
  void show(const platform::DisplayFrame&) override {}
  void beep() override {}
};

// The release of Enter, as after starting from a command line: the ship flies straight on, and at its
// start row the narrowest passage (rows 19..22) never touches it.
class ReleasedEnterKeyboard final : public platform::KeyboardDevice {
 public:
  // 0x9C is 0x1C, the scan code of Enter, with the release bit 0x80 set.
  std::uint8_t startScanByte() const override { return 0x9C; }
  void poll(platform::KeyboardSink&) override {}
  void pollAtSample(platform::KeyboardSink& sink) override { sink.scanByte(0x9C); }
  void waitForInput() override {}
};

class ConsoleStreams final : public platform::StandardStreams {
 public:
  bool inputIsConsole() const override { return true; }
  bool outputIsConsole() const override { return true; }
  std::optional<std::uint8_t> readInputByte() override { return std::nullopt; }
  void writeOutputByte(std::uint8_t) override {}
};

class NoTraps final : public platform::FaultTraps {
 public:
  void takeOver(platform::FaultHandler) override {}
  void giveBack() override {}
};

void flightFrame(benchmark::State& state) {
  QuietDisplay display;
  ReleasedEnterKeyboard keyboard;
  ConsoleStreams streams;
  NoTraps traps;
  const ConsoleRedirected redirected;
  // The program handed to the machine is empty because the benchmark calls the loop itself.
  Machine machine(platform::Platform{display, keyboard, streams, traps}, redirected, [](Machine&) {});
  FlightLoop loop(machine);
  loop.startUp();
  // past the first 40 frames the whole playfield is cave
  for (int frame = 0; frame < 40; ++frame) loop.runFrame();

  // Read after the start-up and the untimed frames, so their allocations stay out of the count.
  const std::uint64_t allocationsBefore = bench::allocationsSoFar();
  for (auto _ : state) benchmark::DoNotOptimize(loop.runFrame());
  // Taken before the counters are filled, as adding them may allocate.
  const std::uint64_t allocations = bench::allocationsSoFar() - allocationsBefore;

  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // An average, so 50 allocations over 1000 frames give 0.05.
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(flightFrame);

}  // namespace
}  // namespace cavedart
