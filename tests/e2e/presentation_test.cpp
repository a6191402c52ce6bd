// What the terminal shows for its size, its colours and its locale.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/game_session.hpp"
#include "tests/support/case_name.hpp"

namespace cavedart::e2e {
namespace {

struct SizeCase {
  const char* name;
  TerminalSize size;
  // GoogleTest finds this friend through argument-dependent lookup and prints a case by its name;
  // without it the struct would show as raw bytes.
  friend void PrintTo(const SizeCase& row, std::ostream* out) { *out << row.name; }
};

class TerminalSizes : public testing::TestWithParam<SizeCase> {};

// The view places the page centred, two columns a cell from 80 columns on; the ship and the cave's
// edge are where it expects them only if the program placed them so.
TEST_P(TerminalSizes, ThePageIsCentred) {
  GameSession game{gameLaunch(KeyboardProtocol::releases, GetParam().size)};
  ASSERT_TRUE(game.flying()) << game.view.picture();
  // Page coordinates, the same for each size: the view takes the margins out, so a program that
  // centres differently puts the ship elsewhere or leaves it unfound.
  EXPECT_EQ(game.ship(), (GamePosition{20, 20})) << game.view.picture();
  game.terminal.press(escapeKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 0);
}

// The first two sizes fit the page exactly, 40 cells at two columns and at one. At 100 × 50 the
// page takes 80 columns with 10 spare on each side, and the 7 spare rows cannot be halved, so
// program and view must also agree on which side gets the odd row.
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSizes,
                         testing::Values(SizeCase{"TwoColumnsACell", {80, 43}},
                                         SizeCase{"OneColumnACell", {40, 43}}, SizeCase{"Larger", {100, 50}}),
                         caseName);

struct ColourCase {
  const char* name;
  // Replaces the launch's default environment as a whole, so each case has to name its own TERM
  // and LANG.
  std::vector<std::string> environment;
  TerminalColour::Kind kind;
  // Read only when kind is indexed; the other cases pass false as a filler.
  bool below16;  // for indexed colours: the 16 ANSI colours rather than the 256
  friend void PrintTo(const ColourCase& row, std::ostream* out) { *out << row.name; }
};

class ColourSettings : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourSettings, TheShipHasItsColoursInTheTerminalsTerms) {
  Launch launch = gameLaunch(KeyboardProtocol::releases);
  launch.environment = GetParam().environment;
  GameSession game{launch};
  ASSERT_TRUE(game.flying()) << game.view.picture();
  const TerminalCell ship = game.view.cell(20, 20).shown;
  EXPECT_EQ(ship.foreground.kind, GetParam().kind);
  if (GetParam().kind == TerminalColour::Kind::rgb) {
    EXPECT_EQ(ship.foreground.rgb, vgaColour(pc::yellow));
  } else if (GetParam().kind == TerminalColour::Kind::indexed) {
    // Ansi16 needs an index of 0 to 15, while Palette256 needs one from 16 up, whose colour does
    // not depend on how a user has set the first sixteen.
    EXPECT_EQ(ship.foreground.index < 16, GetParam().below16) << "index " << ship.foreground.index;
  }
  if (GetParam().kind == TerminalColour::Kind::defaultColour) {
    EXPECT_TRUE(ship.bold) << "yellow is bright, shown as bold without colour";
  } else {
    // The index is not compared directly, because ANSI and the PC order red and blue differently:
    // bright yellow is 11 in ANSI (8 + red 1 + green 2) and 14 on the PC (8 + red 4 + green 2).
    EXPECT_EQ(nearestPcColour(ship.foreground), pc::yellow);
    EXPECT_EQ(nearestPcColour(ship.background), pc::black);
  }
  game.terminal.press(escapeKey);
  ASSERT_TRUE(game.terminal.waitForExit());
}

// COLORTERM asks for RGB under either spelling; without it TERM decides between 256 and 16
// colours, and a TERM that terminfo lacks still gets 16. NO_COLOR has to win even over
// COLORTERM=truecolor.
INSTANTIATE_TEST_SUITE_P(
    Environments, ColourSettings,
    testing::Values(
        ColourCase{"TrueColour",
                   {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"},
                   TerminalColour::Kind::rgb,
                   false},
        ColourCase{"TwentyFourBit",
                   {"TERM=xterm-256color", "COLORTERM=24bit", "LANG=C.UTF-8"},
                   TerminalColour::Kind::rgb,
                   false},
        ColourCase{
            "Palette256", {"TERM=xterm-256color", "LANG=C.UTF-8"}, TerminalColour::Kind::indexed, false},
        ColourCase{"Ansi16", {"TERM=xterm", "LANG=C.UTF-8"}, TerminalColour::Kind::indexed, true},
        ColourCase{
            "UnknownToTerminfo", {"TERM=xterm-nowhere", "LANG=C.UTF-8"}, TerminalColour::Kind::indexed, true},
        ColourCase{"NoColor",
                   {"TERM=xterm-256color", "COLORTERM=truecolor", "NO_COLOR=1", "LANG=C.UTF-8"},
                   TerminalColour::Kind::defaultColour,
                   false}),
    caseName);

TEST(PlainLocale, DrawsTheCaveInAscii) {
  Launch launch = gameLaunch(KeyboardProtocol::releases);
  launch.environment = {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C"};
  GameSession game{launch};
  // An undrawn cell reads as a space, which would pass the range check below, so the test first
  // waits for a glyph at the end of the top row and for the ship.
  ASSERT_TRUE(game.terminal.waitFor([&] { return game.view.cell(1, 40).glyph != " " && game.ship(); }))
      << game.view.picture();
  for (int row : {1, 40}) {
    for (int column = 1; column <= pageColumns; ++column) {
      const char32_t glyph = game.view.cell(row, column).shown.glyph;
      EXPECT_TRUE(glyph >= 0x20 && glyph < 0x7F) << "row " << row << " column " << column;
    }
  }
  game.terminal.press(escapeKey);
  ASSERT_TRUE(game.terminal.waitForExit());
}

// The two texts may stand on different rows. They match as substrings, so a longer number that
// contains the digits counts as well.
bool noticeShown(const PtyTerminal& terminal, const std::string& needed, const std::string& has) {
  bool sawNeeded = false, sawHas = false;
  for (int row = 1; row <= terminal.size().rows; ++row) {
    const std::string text = terminal.rowText(row);
    sawNeeded = sawNeeded || text.find(needed) != std::string::npos;
    sawHas = sawHas || text.find(has) != std::string::npos;
  }
  return sawNeeded && sawHas;
}

// 60 columns are enough for one column a cell, so only the rows fall short here. After the resize
// no key is sent: the flight has to begin from the new size alone.
TEST(TooSmall, ANoticeWaitsUntilTheTerminalIsLargeEnough) {
  GameSession game{gameLaunch(KeyboardProtocol::releases, {60, 20})};
  ASSERT_TRUE(game.terminal.waitFor([&] { return noticeShown(game.terminal, "43", "20"); }))
      << game.terminal.rowText(9) << "\n"
      << game.terminal.rowText(10);
  game.terminal.resize({80, 43});
  ASSERT_TRUE(game.flying()) << game.view.picture();
  game.terminal.press(escapeKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 0);
  expectTerminalGivenBack(game.terminal);
}

TEST(TooSmall, EscapeStillEnds) {
  // Too small both ways, and on a terminal without key releases, where Escape arrives as the lone
  // byte that also begins every escape sequence.
  GameSession game{gameLaunch(KeyboardProtocol::legacy, {30, 10})};
  ASSERT_TRUE(game.terminal.waitFor([&] { return noticeShown(game.terminal, "43", "10"); }));
  game.terminal.press(escapeKey);
  const auto exit = game.terminal.waitForExit();
  ASSERT_TRUE(exit) << "Escape did not end it";
  EXPECT_EQ(exit->shellStatus, 0);
  expectTerminalGivenBack(game.terminal);
}

bool onlyAscii(const std::string& text) {
  // Bytes of a multi-byte UTF-8 glyph are rejected whether char is signed or not: signed they are
  // negative and fail the lower bound, unsigned they fail the upper one.
  return std::all_of(text.begin(), text.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; });
}

// Where the terminal draws ▓ and ≈ two columns wide, the rows keep their width with stand-ins.
TEST(AmbiguousWidth, DrawnWideTheCaveIsDrawnInStandIns) {
  Launch launch = gameLaunch(KeyboardProtocol::releases, {40, 43});
  // Changes only the reported cursor column, not how libvterm draws, so the program learns of the
  // width from its probe alone.
  launch.drawsAmbiguousWide = true;
  GameSession game{launch};
  ASSERT_TRUE(game.terminal.waitFor([&] { return game.terminal.rowText(1).find('~') != std::string::npos; }))
      << game.terminal.rowText(1);
  for (int row : {1, 20, 43})
    EXPECT_TRUE(onlyAscii(game.terminal.rowText(row))) << game.terminal.rowText(row);
  game.terminal.press(escapeKey);
  ASSERT_TRUE(game.terminal.waitForExit());
}

// Reads the terminal's rows directly, since the view assumes two columns a cell at this width and
// would look in the wrong places.
TEST(CellWidth, OneColumnACellInAWideTerminal) {
  Launch launch = gameLaunch(KeyboardProtocol::releases, {80, 43});
  launch.arguments = {"--cell-width", "1"};
  GameSession game{launch};
  // The page takes columns 21 to 60; the ship's ">>" is in its 20th and 21st
  ASSERT_TRUE(game.terminal.waitFor([&] { return game.terminal.rowText(20).substr(39, 2) == ">>"; }))
      << game.terminal.rowText(20);
  game.terminal.press(escapeKey);
  ASSERT_TRUE(game.terminal.waitForExit());
}

// Its sequences would show as litter on a terminal that cannot place the cursor.
TEST(DumbTerminal, EndsWith2NamingTermAndWritesNothing) {
  Launch launch = gameLaunch(KeyboardProtocol::releases);
  launch.environment = {"TERM=dumb", "LANG=C.UTF-8"};
  // A bare terminal without a game session, as no flight is expected. Standard error goes to a
  // file here, so the message cannot turn up in output().
  PtyTerminal terminal{launch};
  const auto exit = terminal.waitForExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->shellStatus, 2);
  EXPECT_NE(terminal.errorOutput().find("TERM=dumb"), std::string::npos) << terminal.errorOutput();
  EXPECT_EQ(terminal.output(), "");
}

}  // namespace
}  // namespace cavedart::e2e
