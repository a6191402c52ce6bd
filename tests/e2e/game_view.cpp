/*
 * Reads the game's page back off the emulated terminal and turns terminal cells into page cells
 * with PC colours. Positions go through scale(), left() and top(), which are worked out from the
 * terminal's present size on each call, so a resize needs no update here. The text searches and
 * the picture are built on cell(), while cursor() maps the other way.
 */
#include "tests/e2e/game_view.hpp"

#include <array>
#include <limits>

namespace cavedart::e2e {
namespace {

constexpr std::array<Rgb, 16> vgaPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// ANSI order (black red green yellow blue magenta cyan white) to the PC's.
constexpr std::array<PcColour, 8> pcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

int squaredDistance(Rgb a, Rgb b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

// A full-width form (as some presenters draw text two columns wide) stands for its ASCII letter.
char32_t narrowed(char32_t glyph) {
  // 0xFF21 becomes 0x41, the letter A.
  return glyph >= 0xFF01 && glyph <= 0xFF5E ? glyph - 0xFEE0 : glyph;
}

}  // namespace

Rgb vgaColour(PcColour colour) {
  return vgaPalette.at(static_cast<std::size_t>(colour));
}

PcColour nearestPcColour(const TerminalColour& colour) {
  // Index 11 gives pcOfAnsi[3], which is 6, plus 8 for the bright half: 14, yellow. Indexes from
  // 16 up and default colours go by their RGB value instead.
  if (colour.kind == TerminalColour::Kind::indexed && colour.index < 16) {
    return pcOfAnsi[static_cast<std::size_t>(colour.index % 8)] + (colour.index >= 8 ? 8 : 0);
  }
  PcColour nearest = 0;
  int best = std::numeric_limits<int>::max();
  for (PcColour candidate = 0; candidate < 16; ++candidate) {
    const int distance = squaredDistance(colour.rgb, vgaColour(candidate));
    // Strictly less, so on a tie the lower colour number stays.
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

int GameView::scale() const {
  return terminal_.size().columns >= 2 * pageColumns ? 2 : 1;
}
int GameView::left() const {
  return (terminal_.size().columns - scale() * pageColumns) / 2;
}
int GameView::top() const {
  return (terminal_.size().rows - pageRows) / 2;
}

GameCell GameView::cell(int row, int column) const {
  const int terminalRow = top() + row;
  // On 80 columns, page column 20 starts at terminal column 0 + 19 * 2 + 1 = 39.
  const int terminalColumn = left() + (column - 1) * scale() + 1;
  TerminalCell shown = terminal_.cell(terminalRow, terminalColumn);
  // The glyph may sit in the right half of a two-column cell, so a blank left half does not yet
  // mean a blank cell.
  if (scale() == 2 && shown.glyph == U' ' && shown.width == 1) {
    const TerminalCell right = terminal_.cell(terminalRow, terminalColumn + 1);
    if (right.glyph != U' ') shown = right;
  }
  return {utf8(narrowed(shown.glyph)), nearestPcColour(shown.foreground), nearestPcColour(shown.background),
          shown};
}

std::string GameView::text(int row, int column, int length) const {
  std::string glyphs;
  // Stops at the page's right edge, so a text is never matched across two rows.
  for (int at = column; at < column + length && at <= pageColumns; ++at) glyphs += cell(row, at).glyph;
  return glyphs;
}

std::optional<GamePosition> GameView::find(const std::string& wanted) const {
  for (int row = 1; row <= pageRows; ++row) {
    for (int column = 1; column <= pageColumns; ++column) {
      // The size counts bytes as cells, which fits ASCII text.
      if (text(row, column, static_cast<int>(wanted.size())) == wanted) return GamePosition{row, column};
    }
  }
  return std::nullopt;
}

std::optional<GamePosition> GameView::cursor() const {
  const int row = terminal_.cursorRow() - top();
  const int column = (terminal_.cursorColumn() - 1 - left()) / scale() + 1;
  if (row < 1 || row > pageRows || column < 1 || column > pageColumns) return std::nullopt;
  return GamePosition{row, column};
}

std::string GameView::picture() const {
  std::string lines;
  for (int at = 1; at <= pageRows; ++at) lines.append("|").append(row(at)).append("|\n");
  return lines;
}

}  // namespace cavedart::e2e
