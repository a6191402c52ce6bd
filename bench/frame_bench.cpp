#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>

#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "platform/platform.hpp"

namespace {

// Every allocation of the process; the benchmark reads it around the frames it times.
std::atomic<std::uint64_t> allocationCount{0};

}  // namespace

// Not inlined, so the compiler never pairs a `new` expression with the free() inside.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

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
  Machine machine(platform::Platform{display, keyboard, streams, traps}, redirected, [](Machine&) {});
  FlightLoop loop(machine);
  loop.startUp();
  // past the first 40 frames the whole playfield is cave
  for (int frame = 0; frame < 40; ++frame) loop.runFrame();

  const std::uint64_t allocationsBefore = allocationCount.load(std::memory_order_relaxed);
  for (auto _ : state) benchmark::DoNotOptimize(loop.runFrame());
  const std::uint64_t allocations = allocationCount.load(std::memory_order_relaxed) - allocationsBefore;

  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(flightFrame);

}  // namespace
}  // namespace cavedart
