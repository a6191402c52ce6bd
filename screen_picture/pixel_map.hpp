#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "screen_picture/page_dots.hpp"

namespace cavedart::platform::dots {

// The layout of a 32-bit pixel of an output: the bit where each of red, green and blue starts, and the
// bits set in every pixel (an opaque alpha; 0 where there is none).
struct PixelFormat {
  int redShift = 0;
  int greenShift = 8;
  int blueShift = 16;
  std::uint32_t opaque = 0xFF000000;
};

// The picture of PageDots at the size it is shown in an output of some pixels: where it goes there
// (fitPicture), and which pixel columns and rows each dot column and line covers, worked out once for
// the size, so drawing is copying.
//
// One rule, across and down alike: a pixel shows the dot its middle falls in. Across, the fitted
// picture is a whole multiple of the dots wherever one fits, so every dot is that many pixels wide.
// Down, the 4:3 stretch makes a line 1.37 times the dot width tall, so lines are whole pixel rows of
// uneven height (at two pixels a dot, 2 or 3 rows), each row in a single line's colour with no blend,
// and no row more than half a row from where the exact stretch puts it.
class PixelMap {
 public:
  PixelMap() : PixelMap(0, 0) {}
  PixelMap(int outputWidth, int outputHeight);

  int outputWidth() const { return outputWidth_; }
  int outputHeight() const { return outputHeight_; }
  // Where the picture lies in the output.
  DotRect picture() const { return picture_; }
  // The output pixels that show these dots; empty where they show in none.
  DotRect pixelsOf(DotRect dots) const;

  // Draws the dots of `area` (PageDots::width a row) into the output pixels that show them, in an
  // output of 32-bit pixels with `pitch` pixels from a row to the next.
  void draw(std::span<const Rgba> dots, DotRect area, PixelFormat format, std::uint32_t* output,
            int pitch) const;
  // Paints the output around the picture black.
  void paintSurround(PixelFormat format, std::uint32_t* output, int pitch) const;

 private:
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  DotRect picture_;
  // The first output pixel of each dot column and line, and one past the last: dot column c covers
  // the pixel columns from columnStarts_[c] up to columnStarts_[c + 1].
  std::vector<int> columnStarts_;
  std::vector<int> lineStarts_;
  int dotWidth_ = 0;  // pixels a dot across where that is a whole number for all, else 0
};

}  // namespace cavedart::platform::dots
