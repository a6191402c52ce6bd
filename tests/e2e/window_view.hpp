#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "screen_picture/font.hpp"
#include "screen_picture/page_dots.hpp"
#include "tests/e2e/window_game.hpp"

namespace cavedart::e2e {

// The sixteen PC colours as the window shows them.
namespace vga {
inline constexpr Pixel black{0x00, 0x00, 0x00};
inline constexpr Pixel magenta{0xAA, 0x00, 0xAA};
inline constexpr Pixel lightGreen{0x55, 0xFF, 0x55};
inline constexpr Pixel lightRed{0xFF, 0x55, 0x55};
inline constexpr Pixel yellow{0xFF, 0xFF, 0x55};
inline constexpr Pixel brightWhite{0xFF, 0xFF, 0xFF};
}  // namespace vga

struct CellPosition {
  int row = 1;  // counted from 1
  int column = 1;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// A screenshot of the window read as the 40 x 43 page: where the picture lies follows from the
// window's size as the dots library fits it, and each glyph dot is read at its middle, away from the
// edges where the window's lines of uneven height meet.
class WindowView {
 public:
  explicit WindowView(const Screenshot& shot);

  // The colour at the middle of dot (x, y) of the cell's 8 x 8 glyph.
  Pixel glyphDot(CellPosition cell, int x, int y) const;
  bool cellShows(CellPosition cell, Pixel colour) const;
  // The first row, from the top, whose cell in this column shows the colour.
  std::optional<int> rowShowing(int column, Pixel colour) const;
  // Whether the cells from `at` on show `text` as the dots library draws it in this attribute.
  bool showsText(CellPosition at, const std::string& text, std::uint8_t attribute) const;
  std::optional<CellPosition> findText(const std::string& text, std::uint8_t attribute) const;
  // Whether the window shows this page (40 x 43 cells, row by row) as the dots library draws it, the
  // cell `skip` aside (where a cursor blinks).
  bool showsPage(const std::vector<platform::Cell>& cells, std::optional<CellPosition> skip) const;

  static constexpr int columns = 40;
  static constexpr int rows = 43;

 private:
  bool matches(CellPosition at, const std::vector<platform::dots::Rgba>& expected, int length) const;

  const Screenshot& shot_;
  platform::dots::DotRect picture_;
};

// The font the program draws with by default.
const platform::dots::Font& defaultFont();

}  // namespace cavedart::e2e
