// A flood typed at the prompt (a paste, a stuck key, a key repeater): the program's memory stays
// small whatever is typed, and the game goes on to its end as typed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/game_session.hpp"
#include "tests/e2e/state_folder.hpp"

namespace cavedart::e2e {
namespace {

struct Flooded {
  std::optional<long> peakMemory_kb;  // after the flood, before the end
  std::optional<ProgramExit> exit;
};

// 16 MiB; under the sanitizers, which take a minute for that, 1 MiB
#ifdef CAVEDART_SANITIZED
constexpr std::size_t flood_bytes = 1 << 20;
#else
constexpr std::size_t flood_bytes = 16 << 20;
#endif

// A flood of "a" typed at the prompt, then the line cleared with Escape and "n".
Flooded floodThePromptThenN(const Launch& launch) {
  const std::string flood(flood_bytes, 'a');
  GameSession game{launch};
  if (!game.flying() || !game.crashIntoCeiling()) return {};
  game.terminal.sendReading(flood);
  // What the key queue could not take was dropped with a beep: Escape clears the line once it has room
  game.terminal.waitForQuiet(milliseconds{500});
  // Alone, not taken with the next key as Alt and that key
  game.terminal.tap(escapeKey);
  if (!game.terminal.waitFor([&] { return game.view.text(22, 28, 1) == " "; })) return {};
  Flooded flooded{game.terminal.peakMemory_kb(), std::nullopt};
  if (game.answer("n")) flooded.exit = game.terminal.waitForExit();
  return flooded;
}

Launch floodLaunch(const StateFolder& state, std::vector<std::string> arguments = {}) {
  Launch launch = gameLaunch(KeyboardProtocol::legacy);
  launch.environment.push_back(state.environment());
  launch.arguments = std::move(arguments);
  return launch;
}

// The bound is generous: the game plays in under 9 MB.
TEST(TypedFlood, AtThePromptKeepsThePeakMemoryUnder12MB) {
#ifdef CAVEDART_SANITIZED
  GTEST_SKIP() << "the sanitizers' own memory is beyond the bound";
#endif
  StateFolder state;
  const Flooded flooded =
      floodThePromptThenN(floodLaunch(state, {"--record", state.folder() / "flood.flight"}));
  ASSERT_TRUE(flooded.peakMemory_kb) << "the flood did not reach the prompt";
  EXPECT_LT(*flooded.peakMemory_kb, 12 * 1000);
  ASSERT_TRUE(flooded.exit) << "the game did not end on n after the flood";
  EXPECT_EQ(flooded.exit->shellStatus, 0);
}

TEST(TypedFlood, RecordedReplaysToTheSameEnd) {
  StateFolder state;
  const std::string recording = state.folder() / "flood.flight";
  const Flooded flooded = floodThePromptThenN(floodLaunch(state, {"--record", recording}));
  ASSERT_TRUE(flooded.exit) << "the game did not end on n after the flood";
  ASSERT_EQ(flooded.exit->shellStatus, 0);

  GameSession replay{floodLaunch(state, {"--replay", recording, "--fps", "1000"})};
  const std::optional<ProgramExit> replayed = replay.terminal.waitForExit();
  ASSERT_TRUE(replayed) << "still replaying";
  EXPECT_EQ(replayed->shellStatus, 0) << replay.terminal.errorOutput();
}

}  // namespace
}  // namespace cavedart::e2e
