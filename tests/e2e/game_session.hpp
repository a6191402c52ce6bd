#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/game_view.hpp"
#include "tests/e2e/pty_terminal.hpp"
#include "tests/support/case_name.hpp"

namespace cavedart::e2e {

inline constexpr char edgeGlyph[] = "≈";  // code page 437 0xF7
inline const KeyPress upKey{TestKey::up};
inline const KeyPress downKey{TestKey::down};
inline const KeyPress rightKey{TestKey::right};
inline const KeyPress escapeKey{TestKey::escape};
inline const KeyPress enterKey{TestKey::enter};
inline const KeyPress ctrlCKey{TestKey::ctrlC};

inline Launch gameLaunch(KeyboardProtocol protocol, TerminalSize size = {}) {
  Launch launch;
  launch.program = CAVEDART_EXECUTABLE;
  launch.protocol = protocol;
  launch.size = size;
  return launch;
}

inline std::string protocolName(const testing::TestParamInfo<KeyboardProtocol>& info) {
  return info.param == KeyboardProtocol::releases ? "WithReleases" : "WithoutReleases";
}

// One run of the game on a pty, with the steps the scenarios share.
struct GameSession {
  explicit GameSession(const Launch& launch) : terminal(launch), view(terminal) {}

  std::optional<GamePosition> ship() const { return view.find(">>"); }

  // The first frames are in: the cave's edge has entered at the right on the top and bottom rows.
  bool flying() {
    return terminal.waitFor([&] {
      return view.cell(1, 40).glyph == edgeGlyph && view.cell(40, 40).glyph == edgeGlyph && ship();
    });
  }

  // The ship has stayed where it is for a while, well beyond a frame and an inferred release.
  bool shipStopped() {
    for (int tries = 0; tries < 20 && terminal.running(); ++tries) {
      const auto before = ship();
      terminal.readFor(milliseconds{400});
      if (before && ship() == before) return true;
    }
    return false;
  }

  bool atPrompt() const {
    return view.text(22, 12, 16) == "Play again?(y/n)" && terminal.cursorVisible() &&
           view.cursor() == GamePosition{22, 28};
  }

  // Holds the up arrow until the ship has hit the ceiling and the prompt waits.
  bool crashIntoCeiling() {
    return terminal.holdUntil(upKey, [&] { return atPrompt(); }) &&
           terminal.waitFor([&] { return atPrompt(); });
  }

  // Types the answer to the prompt and checks the echo, then Enter.
  bool answer(const std::string& letters) {
    terminal.type(letters);
    const bool echoed =
        terminal.waitFor([&] { return view.text(22, 28, static_cast<int>(letters.size())) == letters; });
    terminal.tap(enterKey);
    return echoed;
  }

  PtyTerminal terminal;
  GameView view;
};

// Everything the program changed on the terminal is as it was before it started.
inline void expectTerminalGivenBack(const PtyTerminal& terminal) {
  ASSERT_TRUE(terminal.settingsAfter().has_value()) << "the terminal's settings could not be read";
  const termios& before = terminal.settingsBefore();
  const termios& after = *terminal.settingsAfter();
  EXPECT_EQ(before.c_iflag, after.c_iflag) << "input modes";
  EXPECT_EQ(before.c_oflag, after.c_oflag) << "output modes";
  EXPECT_EQ(before.c_cflag, after.c_cflag) << "control modes";
  EXPECT_EQ(before.c_lflag, after.c_lflag) << "local modes (echo, canonical input, signals)";
  EXPECT_TRUE(std::equal(std::begin(before.c_cc), std::end(before.c_cc), std::begin(after.c_cc)))
      << "control characters";
  EXPECT_FALSE(terminal.alternateScreen()) << "the alternate screen is still on";
  EXPECT_TRUE(terminal.cursorVisible()) << "the cursor is still hidden";
  const int shape = terminal.controls().lastCursorShape();
  EXPECT_TRUE(shape == -1 || shape == 0) << "cursor shape left at " << shape;
  EXPECT_TRUE(terminal.controls().autowrap()) << "autowrap is still off";
  EXPECT_EQ(terminal.controls().stackDepth(), 0) << "keyboard flags still pushed";
  EXPECT_EQ(terminal.controls().poppedEntries(), static_cast<int>(terminal.controls().pushedFlags().size()))
      << "keyboard flags popped do not match those pushed";
  EXPECT_EQ(terminal.errorOutput(), "");
}

}  // namespace cavedart::e2e
