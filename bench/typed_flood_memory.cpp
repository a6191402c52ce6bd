// The whole program's peak memory when a flood is typed at the prompt (a paste, a stuck key, a key
// repeater), recorded with --record and not: 16 MiB of "a" on a pty, after a crash into the ceiling.
// Prints the peak resident memory of each, and of a game with nothing typed, in kB.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/game_view.hpp"
#include "tests/e2e/pty_terminal.hpp"

namespace {

using namespace cavedart::e2e;

std::optional<long> peakAfterFlood(std::size_t flood_bytes, bool recorded) {
  char folder[] = "/tmp/cavedart-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return std::nullopt;
  Launch launch;
  launch.program = CAVEDART_EXECUTABLE;
  launch.protocol = KeyboardProtocol::legacy;
  launch.environment.push_back(std::string("XDG_STATE_HOME=") + folder);
  if (recorded) launch.arguments = {"--record", std::string(folder) + "/flood.flight"};
  std::optional<long> peak;
  {
    PtyTerminal terminal(launch);
    GameView view(terminal);
    const auto atPrompt = [&] { return view.text(22, 12, 16) == "Play again?(y/n)"; };
    if (terminal.holdUntil(KeyPress{TestKey::up}, atPrompt) && terminal.waitFor(atPrompt)) {
      terminal.sendReading(std::string(flood_bytes, 'a'));
      terminal.waitForQuiet(milliseconds{500});
      peak = terminal.peakMemory_kb();
    }
  }
  std::filesystem::remove_all(folder);
  return peak;
}

}  // namespace

int main() {
  struct Run {
    const char* name;
    std::size_t flood_bytes;
    bool recorded;
  };
  const std::vector<Run> runs = {{"nothing typed", 0, false},
                                 {"16 MiB typed", 16 << 20, false},
                                 {"16 MiB typed, --record", 16 << 20, true}};
  for (const Run& run : runs) {
    const std::optional<long> peak = peakAfterFlood(run.flood_bytes, run.recorded);
    if (!peak) {
      std::fprintf(stderr, "%s: the game did not reach the prompt\n", run.name);
      return EXIT_FAILURE;
    }
    std::printf("%-24s peak resident memory %6ld kB\n", run.name, *peak);
  }
  return EXIT_SUCCESS;
}
