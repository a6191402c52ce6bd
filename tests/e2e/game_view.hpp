#pragma once

#include <optional>
#include <string>

#include "tests/e2e/pty_terminal.hpp"

namespace cavedart::e2e {

inline constexpr int pageColumns = 40;
inline constexpr int pageRows = 43;

// The sixteen PC text colours, 0 black .. 15 bright white.
using PcColour = int;
namespace pc {
inline constexpr PcColour black = 0, magenta = 5, lightGreen = 10, lightRed = 12, yellow = 14,
                          brightWhite = 15;
}

struct GameCell {
  std::string glyph;  // UTF-8
  PcColour foreground = 7;
  PcColour background = 0;
  TerminalCell shown;  // the terminal cell that shows the glyph
};

struct GamePosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const GamePosition&, const GamePosition&) = default;
};

// The nearest PC colour to what the terminal shows: its own index for the 16 ANSI colours (in the
// PC's order), otherwise the nearest of the VGA palette.
PcColour nearestPcColour(const TerminalColour& colour);
Rgb vgaColour(PcColour colour);

// The 40 × 43 page as the terminal shows it: centred, each cell two columns wide on a terminal of 80
// columns or more, one column otherwise. Rows and columns counted from 1.
class GameView {
 public:
  explicit GameView(const PtyTerminal& terminal) : terminal_(terminal) {}

  GameCell cell(int row, int column) const;
  // The glyphs of `length` cells from (row, column), as UTF-8.
  std::string text(int row, int column, int length) const;
  std::string row(int row) const { return text(row, 1, pageColumns); }
  // Where the text first appears, scanning row by row.
  std::optional<GamePosition> find(const std::string& wanted) const;
  // The cell the cursor is on, when the cursor is within the page.
  std::optional<GamePosition> cursor() const;
  // The page as rows of glyphs, for failure messages.
  std::string picture() const;

 private:
  int scale() const;
  int left() const;
  int top() const;

  const PtyTerminal& terminal_;
};

}  // namespace cavedart::e2e
