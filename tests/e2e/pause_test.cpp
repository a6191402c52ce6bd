// The game paused on a terminal: the keyboard protocol's Pause key, the terminal's focus going, and
// the bell left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/game_session.hpp"

namespace cavedart::e2e {
namespace {

constexpr char pauseKey[] = "\x1b[57362u\x1b[57362;1:3u";
constexpr char focusOut[] = "\x1b[O";
constexpr char focusIn[] = "\x1b[I";
// A row under the picture for the host's own line.
constexpr TerminalSize tallTerminal{80, 44};

std::string cave(const GameSession& game) {
  std::string rows;
  for (int row = 1; row <= 40; ++row) rows += game.view.row(row) + "\n";
  return rows;
}

bool saysPaused(const GameSession& game) {
  return game.terminal.rowText(44).find("Paused: a key goes on") != std::string::npos;
}

// Paused: the host says so and draws nothing more while a second and a half goes by; then a key that
// does nothing else lets the cave move on.
void expectPausedUntilAKey(GameSession& game) {
  ASSERT_TRUE(game.terminal.waitFor([&] { return saysPaused(game); })) << game.terminal.rowText(44);
  const std::string held = cave(game);
  const std::size_t output = game.terminal.output().size();
  game.terminal.readFor(milliseconds{1500});
  EXPECT_EQ(cave(game), held) << "a frame ran while paused";
  EXPECT_EQ(game.terminal.output().size(), output) << "the host wrote while paused";
  game.terminal.tap(letter('a'));
  EXPECT_TRUE(game.terminal.waitFor([&] { return !saysPaused(game) && cave(game) != held; }))
      << game.view.picture();
}

TEST(TerminalPause, TheProtocolsPauseKeyHoldsTheFlightUntilAKey) {
  GameSession game(gameLaunch(KeyboardProtocol::releases, tallTerminal));
  ASSERT_TRUE(game.flying()) << game.view.picture();
  game.terminal.send(pauseKey);
  expectPausedUntilAKey(game);
  game.terminal.press(escapeKey);
  ASSERT_TRUE(game.terminal.waitForExit());
  expectTerminalGivenBack(game.terminal);
}

TEST(TerminalPause, AFocusLossPausesUntilAKeyEvenWithTheFocusBack) {
  GameSession game(gameLaunch(KeyboardProtocol::legacy, tallTerminal));
  ASSERT_TRUE(game.flying()) << game.view.picture();
  game.terminal.send(focusOut);
  ASSERT_TRUE(game.terminal.waitFor([&] { return saysPaused(game); }));
  game.terminal.send(focusIn);
  expectPausedUntilAKey(game);
}

TEST(TerminalPause, WithoutPausingWhenAwayAFocusLossLeavesTheFlightGoing) {
  Launch launch = gameLaunch(KeyboardProtocol::legacy, tallTerminal);
  launch.arguments = {"--no-pause-when-away"};
  GameSession game(launch);
  ASSERT_TRUE(game.flying()) << game.view.picture();
  game.terminal.send(focusOut);
  const std::string before = cave(game);
  EXPECT_TRUE(game.terminal.waitFor([&] { return cave(game) != before; }));
  EXPECT_FALSE(saysPaused(game));
}

TEST(TerminalPause, WithNoRowToSpareTheTitleSaysItAndTheUsersComesBack) {
  GameSession game(gameLaunch(KeyboardProtocol::releases));
  ASSERT_TRUE(game.flying()) << game.view.picture();
  // The window's title when it is paused, word for word.
  const std::string title = "\x1b[22;2t\x1b]2;cavedart - Paused: a key goes on\x1b\\";
  const std::string usersTitle = "\x1b[23;2t";
  auto count = [&](const std::string& what) {
    const std::string& out = game.terminal.output();
    std::size_t found = 0;
    for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++found;
    return found;
  };
  game.terminal.send(pauseKey);
  ASSERT_TRUE(game.terminal.waitFor([&] { return count(title) == 1; }));
  game.terminal.tap(letter('a'));
  ASSERT_TRUE(game.terminal.waitFor([&] { return count(usersTitle) == 1; }));
  game.terminal.send(pauseKey);
  ASSERT_TRUE(game.terminal.waitFor([&] { return count(title) == 2; }));
  game.terminal.press(escapeKey);  // ends the pause, and the flight with it
  ASSERT_TRUE(game.terminal.waitForExit());
  EXPECT_EQ(count(usersTitle), 2u);
  expectTerminalGivenBack(game.terminal);
}

TEST(TerminalQuiet, QuietWritesNoBell) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool bell;
  };
  const Case cases[] = {{"beeping", {}, true}, {"quiet", {"--quiet"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = gameLaunch(KeyboardProtocol::legacy);
    launch.arguments = c.arguments;
    GameSession game(launch);
    ASSERT_TRUE(game.flying()) << game.view.picture();
    ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
    game.terminal.send("\x07");  // Ctrl-G at the prompt beeps
    game.terminal.waitForQuiet(milliseconds{500});
    ASSERT_TRUE(game.answer("n"));
    ASSERT_TRUE(game.terminal.waitForExit());
    const std::string& out = game.terminal.output();
    EXPECT_EQ(out.find('\a') != std::string::npos, c.bell);
  }
}

}  // namespace
}  // namespace cavedart::e2e
