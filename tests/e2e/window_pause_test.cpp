// The game paused in its window: the Pause key, the focus taken away and given back, and no sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e/temporary_file.hpp"
#include "tests/e2e/window_session.hpp"

namespace cavedart::e2e {
namespace {

constexpr char pausedTitle[] = "cavedart - Paused: a key goes on";

bool titled(WindowGame& game, const std::string& title) {
  for (int tries = 0; tries < 200 && game.running(); ++tries) {
    if (game.windowTitle() == title) return true;
    std::this_thread::sleep_for(milliseconds{50});
  }
  return false;
}

// Paused: the title says so and two pictures two seconds apart are the same; then a key that does
// nothing else lets the cave move on.
void expectPausedUntilAKey(WindowSession& session) {
  ASSERT_TRUE(titled(session.game, pausedTitle)) << session.game.windowTitle();
  std::optional<Screenshot> first = session.game.screenshot();
  std::this_thread::sleep_for(milliseconds{2000});
  std::optional<Screenshot> second = session.game.screenshot();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->pixels == second->pixels) << "the picture moved while paused";
  session.game.keys({"key", "a"});
  EXPECT_TRUE(session.game.waitForPicture([&](const Screenshot& shot) {
    return shot.pixels != second->pixels;
  })) << "the cave did not move on";
  EXPECT_TRUE(titled(session.game, "cavedart"));
}

TEST(WindowPause, ThePauseKeyHoldsThePictureUntilAKey) {
  WindowSession session;
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  session.game.keys({"key", "Pause"});
  expectPausedUntilAKey(session);
  session.game.keys({"key", "Escape"});
  EXPECT_EQ(session.game.waitForExit(), 0);
}

TEST(WindowPause, TheFocusTakenAwayPausesUntilAKeyWithTheFocusBack) {
  WindowSession session;
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  session.game.takeFocusAway();
  ASSERT_TRUE(titled(session.game, pausedTitle)) << session.game.windowTitle();
  session.game.giveFocusBack();
  expectPausedUntilAKey(session);
}

TEST(WindowPause, WithoutPausingWhenAwayTheFocusTakenAwayLeavesTheFlightGoing) {
  WindowSession session(launchWith({"--no-pause-when-away"}));
  ASSERT_TRUE(session.flying()) << session.game.errorOutput();
  session.game.takeFocusAway();
  std::this_thread::sleep_for(milliseconds{300});
  std::optional<Screenshot> before = session.game.screenshot();
  ASSERT_TRUE(before);
  EXPECT_TRUE(
      session.game.waitForPicture([&](const Screenshot& shot) { return shot.pixels != before->pixels; }));
  EXPECT_EQ(session.game.windowTitle(), "cavedart");
}

// SDL's disk driver writes what the device plays to a file, which it makes as the device opens.
TEST(WindowQuiet, QuietOpensNoAudioDevice) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool opened;
  };
  const Case cases[] = {{"beeping", {}, true}, {"quiet", {"--quiet"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFile sound;
    std::remove(sound.path().c_str());
    WindowLaunch launch = launchWith(c.arguments);
    launch.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.path()};
    WindowSession session(launch);
    ASSERT_TRUE(session.flying()) << session.game.errorOutput();
    ASSERT_TRUE(session.crashIntoCeiling());
    // Ctrl-G beeps at the prompt
    session.game.keys({"key", "ctrl+g", "sleep", "0.5", "key", "n", "Return"});
    EXPECT_EQ(session.game.waitForExit(), 0);
    FILE* file = std::fopen(sound.path().c_str(), "rb");
    EXPECT_EQ(file != nullptr, c.opened);
    if (file != nullptr) std::fclose(file);
  }
}

}  // namespace
}  // namespace cavedart::e2e
