#pragma once

#include <vector>

#include "screen_picture/page_dots.hpp"

namespace cavedart::tools {

using platform::dots::Rgba;

// A picture of width x height pixels, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;
  const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A rectangle of a picture in its pixels, fractional, so that a square of the shown picture can be cut
// from dots that are taller than wide.
struct Area {
  double x = 0, y = 0, width = 0, height = 0;
};

// The area of the source as width x height pixels, each the average of the source it covers, in
// linear light (so thin bright strokes keep their brightness when made small). Throws
// std::invalid_argument for an area that leaves the source or a size below one pixel.
Image resample(const Image& source, const Area& area, int width, int height);

}  // namespace cavedart::tools
