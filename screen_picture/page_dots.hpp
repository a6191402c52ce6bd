#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display.hpp"
#include "screen_picture/font.hpp"

namespace cavedart::platform::dots {

// One dot, its bytes in the order R, G, B, A in memory (SDL's RGBA32, a canvas's ImageData).
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};
static_assert(sizeof(Rgba) == 4);

// Whether blinking text shows its foreground, and whether the cursor shows, at one moment.
struct BlinkPhase {
  bool textOn = true;
  bool cursorOn = true;
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

// The phases at the PC's rates (70 retraces a second: text 16 on and 16 off, the cursor 8 and 8),
// counted from the start of the display, and when the next change of either comes.
BlinkPhase blinkPhaseAt(std::chrono::nanoseconds sinceStart);
std::chrono::nanoseconds nextBlinkChange(std::chrono::nanoseconds sinceStart);

// A rectangle of the picture, in dots; empty when width or height is 0.
struct DotRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const DotRect&, const DotRect&) = default;
};

// The 350-line display as dots: the text area of 640 x (8 per row) dots (40 columns: each glyph dot
// drawn twice across; 80 columns: once) with the border around it, in the VGA palette. The dots are
// not yet stretched to the 4:3 tube: a dot is shown about 1.37 times as tall as wide by the host.
//
// As a VGA shows them: the black-and-white variant in the grey that each colour sums to (30 % red,
// 59 % green, 11 % blue), the border included; the cursor in the foreground of its cell, lines
// beyond 7 taken as 7, and none at all where its start line lies below its end line. A code the font
// has no glyph for shows as an outlined box. A page of more than 40 columns gets 8 dots a column;
// what does not fit the 640 x 350 is left out, and everything outside the cells is border.
class PageDots {
 public:
  static constexpr int textWidth = 640;
  static constexpr int textHeight = 350;  // 43 rows of 8 lines; the rest of the 350 is border
  static constexpr int borderWidth = 8;   // left and right, in dots
  static constexpr int borderHeight = 4;  // above and below, in lines
  static constexpr int width = textWidth + 2 * borderWidth;
  static constexpr int height = textHeight + 2 * borderHeight;

  explicit PageDots(const Font& font);

  // Brings the picture up to date with the frame at this blink phase, redrawing only cells that
  // changed since the last call (and the cursor's and blinking cells where the phase turned), and
  // returns the rectangle that covers every dot it changed.
  DotRect draw(const DisplayFrame& frame, BlinkPhase phase);

  // What the last draw changed, as rectangles for a display to send again: the whole picture where
  // the border changed, else along each row its runs of changed cells, a run taken into the area
  // before it where the unchanged cells between leave the area at most twice its changed cells.
  const std::vector<DotRect>& changedAreas() const { return changedAreas_; }

  // Whether anything on the last frame drawn blinks: blinking text, or a shown cursor.
  bool blinks() const;
  // When the picture next changes by itself: the blink's next turn while anything blinks.
  std::optional<std::chrono::nanoseconds> nextBlinkChangeAfter(std::chrono::nanoseconds sinceStart) const {
    if (!blinks()) return std::nullopt;
    return nextBlinkChange(sinceStart);
  }

  // width x height dots, row by row.
  const std::vector<Rgba>& dots() const { return dots_; }

 private:
  // Where the cells lie: 16 or 8 dots a column, and the rows and columns that fit the 640 x 350.
  struct Geometry {
    int columns = 0;  // of the frame, the stride of its cells
    int shownColumns = 0;
    int shownRows = 0;
    int cellWidth = 16;
    friend bool operator==(const Geometry&, const Geometry&) = default;
  };
  // The cursor as drawn: the cell it covers (-1: none) and its lines there.
  struct CursorBar {
    int cell = -1;
    int startLine = 0;
    int endLine = 0;
    friend bool operator==(const CursorBar&, const CursorBar&) = default;
  };
  // The dots a draw changed, as they grow.
  struct Extent {
    int left = width, top = height, right = 0, bottom = 0;
    void add(int x, int y, int w, int h);
    DotRect rect() const;
  };

  static Geometry geometryOf(const DisplayFrame& frame);
  static CursorBar cursorBarOf(const DisplayFrame& frame, const Geometry& geometry, bool cursorOn);
  void paintBorder(Rgba colour);
  void fill(int x, int y, int w, int h, Rgba colour);
  void drawCell(int cell, Cell shown, bool withCursor);

  const Font& font_;
  std::vector<Rgba> dots_;
  // What the last draw showed; nothing until the first.
  bool drawn_ = false;
  Geometry geometry_;
  std::vector<Cell> cells_;  // shownColumns a row
  bool colourEnabled_ = true;
  int border_ = 0;
  BlinkPhase phase_;
  CursorBar cursorBar_;
  bool cursorBlinks_ = false;
  int blinkingCells_ = 0;
  std::vector<DotRect> changedAreas_;
};

}  // namespace cavedart::platform::dots
