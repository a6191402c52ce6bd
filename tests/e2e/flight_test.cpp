// The game played through, once as a terminal with key releases and once as one without.
#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/game_session.hpp"

namespace cavedart::e2e {
namespace {

class Flight : public testing::TestWithParam<KeyboardProtocol> {
 protected:
  GameSession game{gameLaunch(GetParam())};
};

void expectColours(const GameView& view, int row, int column, const std::string& text, PcColour foreground,
                   PcColour background) {
  for (int at = 0; at < static_cast<int>(text.size()); ++at) {
    const GameCell cell = view.cell(row, column + at);
    EXPECT_EQ(cell.glyph, text.substr(at, 1)) << "at " << row << "," << column + at << "\n" << view.picture();
    EXPECT_EQ(cell.foreground, foreground) << "at " << row << "," << column + at;
    EXPECT_EQ(cell.background, background) << "at " << row << "," << column + at;
  }
}

TEST_P(Flight, StartsFliesAndEndsWithEscape) {
  ASSERT_TRUE(game.flying()) << game.view.picture();
  EXPECT_TRUE(game.terminal.alternateScreen());
  EXPECT_FALSE(game.terminal.cursorVisible());
  // The protocol is switched on only where the terminal said it has it, with releases and every key.
  const std::vector<int>& pushed = game.terminal.controls().pushedFlags();
  if (GetParam() == KeyboardProtocol::releases) {
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0] & 0b1011, 0b1011) << "flags " << pushed[0];
  } else {
    EXPECT_TRUE(pushed.empty());
  }
  EXPECT_EQ(game.ship(), (GamePosition{20, 20}));
  expectColours(game.view, 19, 19, ">-", pc::lightRed, pc::black);
  expectColours(game.view, 20, 20, ">>", pc::yellow, pc::black);
  expectColours(game.view, 21, 19, ">-", pc::lightRed, pc::black);
  EXPECT_EQ(game.view.cell(1, 40).foreground, pc::lightGreen);

  // The cave scrolls in from the right, one column a frame.
  ASSERT_TRUE(game.terminal.waitFor([&] { return game.view.cell(1, 35).glyph == edgeGlyph; }))
      << game.view.picture();
  EXPECT_EQ(game.view.text(20, 1, 10), std::string(10, ' '));

  game.terminal.press(escapeKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after Escape";
  EXPECT_EQ(exit->shellStatus, 0);
  expectTerminalGivenBack(game.terminal);
}

// At a slow pace, so that the ship, once let go, stops well short of the walls on any machine.
class Steering : public testing::TestWithParam<KeyboardProtocol> {
 protected:
  static Launch slowLaunch() {
    Launch launch = gameLaunch(GetParam());
    launch.arguments = {"--fps", "9"};
    return launch;
  }
  GameSession game{slowLaunch()};
};

TEST_P(Steering, TheShipMovesWhileAKeyIsHeldAndStopsWhenLetGo) {
  ASSERT_TRUE(game.flying()) << game.view.picture();
  ASSERT_TRUE(game.terminal.holdUntil(downKey, [&] { return game.ship() && game.ship()->row >= 23; }))
      << game.view.picture();
  ASSERT_TRUE(game.shipStopped()) << game.view.picture();
  const GamePosition down = *game.ship();
  EXPECT_LT(down.row, 30) << "kept moving after the key was let go";
  EXPECT_EQ(down.column, 20);

  ASSERT_TRUE(game.terminal.holdUntil(rightKey, [&] { return game.ship() && game.ship()->column >= 23; }))
      << game.view.picture();
  ASSERT_TRUE(game.shipStopped()) << game.view.picture();
  EXPECT_LT(game.ship()->column, 30) << "kept moving after the key was let go";
  EXPECT_EQ(game.ship()->row, down.row);

  game.terminal.press(escapeKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after Escape";
  EXPECT_EQ(exit->shellStatus, 0);
}

TEST_P(Flight, CrashShowsGameOverAndYFliesOn) {
  ASSERT_TRUE(game.flying());
  ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  const GamePosition ship = *game.ship();
  expectColours(game.view, ship.row - 1, ship.column - 1, ">-", pc::yellow, pc::magenta);
  expectColours(game.view, ship.row, ship.column, ">>", pc::yellow, pc::magenta);
  expectColours(game.view, ship.row + 1, ship.column - 1, ">-", pc::yellow, pc::magenta);
  expectColours(game.view, 20, 15, "GAME OVER!", pc::brightWhite, pc::black);
  expectColours(game.view, 22, 12, "Play again?(y/n)", pc::brightWhite, pc::black);
  const int shape = game.terminal.controls().lastCursorShape();
  EXPECT_TRUE(shape == 3 || shape == 4) << "the line input's cursor is an underline, not shape " << shape;

  // The prompt blocks: once its page is all in, nothing is drawn while it waits.
  ASSERT_TRUE(game.terminal.waitForQuiet(milliseconds{300})) << "the prompt's page is drawn again and again";
  const std::size_t written = game.terminal.output().size();
  game.terminal.readFor(milliseconds{500});
  EXPECT_EQ(game.terminal.output().size(), written);

  ASSERT_TRUE(game.answer("y"));
  // The next frame's playfield covers the answer, whether the ship flies on or crashes again at once.
  ASSERT_TRUE(game.terminal.waitFor([&] { return game.view.cell(22, 28).glyph != "y"; }))
      << game.view.picture();
  ASSERT_TRUE(game.terminal.running());
  // It may crash again in any frame, so the test does not race it with an Escape: holding up makes
  // sure of the crash, and the answer "n" ends the game.
  if (!game.atPrompt()) {
    ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  }
  ASSERT_TRUE(game.answer("n")) << game.view.picture();
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 0);
  expectTerminalGivenBack(game.terminal);
}

TEST_P(Flight, AnswerNEnds) {
  ASSERT_TRUE(game.flying());
  ASSERT_TRUE(game.crashIntoCeiling()) << game.view.picture();
  ASSERT_TRUE(game.answer("n"));
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "still running after the answer n";
  EXPECT_EQ(exit->shellStatus, 0);
  expectTerminalGivenBack(game.terminal);
}

INSTANTIATE_TEST_SUITE_P(Protocols, Steering,
                         testing::Values(KeyboardProtocol::releases, KeyboardProtocol::legacy), protocolName);
INSTANTIATE_TEST_SUITE_P(Protocols, Flight,
                         testing::Values(KeyboardProtocol::releases, KeyboardProtocol::legacy), protocolName);

}  // namespace
}  // namespace cavedart::e2e
