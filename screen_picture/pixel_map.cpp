/*
 * Scales the dots of the picture into a 32-bit pixel buffer through tables built once in the
 * constructor. startsOf turns the fitted picture's place and size into the first pixel of each dot
 * column and line; pixelsOf and draw then only look those starts up. draw fills the pixels of one
 * area of dots, and paintSurround the bands around the picture, which draw does not touch.
 */
#include "screen_picture/pixel_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "screen_picture/picture_fit.hpp"

namespace cavedart::platform::dots {
namespace {

// Where each of `dots` starts in `pixels` from `origin`: pixel p shows the dot its middle falls in,
// so dot d starts at the first pixel whose middle lies at or after d's start.
std::vector<int> startsOf(int dots, int pixels, int origin) {
  // One entry more than there are dots, so the end of the last dot can be read as starts[dot + 1]
  // too.
  std::vector<int> starts(static_cast<std::size_t>(dots) + 1);
  for (int dot = 0; dot <= dots; ++dot) {
    const double start = std::ceil(static_cast<double>(dot) * pixels / dots - 0.5);
    starts[static_cast<std::size_t>(dot)] = origin + std::clamp(static_cast<int>(start), 0, pixels);
  }
  return starts;
}

std::uint32_t pixelOf(Rgba dot, PixelFormat format) {
  // The dot's own alpha is left out; with the default format, r 1, g 2, b 3 gives 0xFF030201.
  return format.opaque | static_cast<std::uint32_t>(dot.r) << format.redShift |
         static_cast<std::uint32_t>(dot.g) << format.greenShift |
         static_cast<std::uint32_t>(dot.b) << format.blueShift;
}

void fillPixels(DotRect area, std::uint32_t pixel, std::uint32_t* output, int pitch) {
  for (int y = area.y; y < area.y + area.height; ++y) {
    std::uint32_t* row = output + static_cast<std::ptrdiff_t>(y) * pitch + area.x;
    std::fill(row, row + area.width, pixel);
  }
}

}  // namespace

// Relies on the order in which the class declares its members: the picture is fitted to the
// clamped size, and the starts need the picture.
PixelMap::PixelMap(int outputWidth, int outputHeight)
    : outputWidth_(std::max(outputWidth, 0)),
      outputHeight_(std::max(outputHeight, 0)),
      picture_(fitPicture(outputWidth_, outputHeight_)),
      columnStarts_(startsOf(PageDots::width, picture_.width, picture_.x)),
      lineStarts_(startsOf(PageDots::height, picture_.height, picture_.y)),
      dotWidth_(picture_.width % PageDots::width == 0 ? picture_.width / PageDots::width : 0) {}

DotRect PixelMap::pixelsOf(DotRect dots) const {
  const int left = std::clamp(dots.x, 0, PageDots::width);
  const int top = std::clamp(dots.y, 0, PageDots::height);
  const int right = std::clamp(dots.x + dots.width, left, PageDots::width);
  const int bottom = std::clamp(dots.y + dots.height, top, PageDots::height);
  const int x = columnStarts_[static_cast<std::size_t>(left)];
  const int y = lineStarts_[static_cast<std::size_t>(top)];
  const DotRect pixels{x, y, columnStarts_[static_cast<std::size_t>(right)] - x,
                       lineStarts_[static_cast<std::size_t>(bottom)] - y};
  return pixels.empty() ? DotRect{} : pixels;
}

void PixelMap::draw(std::span<const Rgba> dots, DotRect area, PixelFormat format, std::uint32_t* output,
                    int pitch) const {
  // Only pixelsOf clamps the area; the loops below index with it as given, so it must lie within
  // the picture's dots.
  const DotRect pixels = pixelsOf(area);
  if (pixels.empty()) return;
  const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * sizeof(std::uint32_t);
  for (int line = area.y; line < area.y + area.height; ++line) {
    const int top = lineStarts_[static_cast<std::size_t>(line)];
    const int bottom = lineStarts_[static_cast<std::size_t>(line) + 1];
    // In a picture shown smaller than its dots, some lines own no pixel row.
    if (top == bottom) continue;
    // The line's first row dot by dot; the rest of its rows are copies of that one.
    std::uint32_t* first = output + static_cast<std::ptrdiff_t>(top) * pitch;
    const Rgba* dot = dots.data() + static_cast<std::ptrdiff_t>(line) * PageDots::width + area.x;
    // Neighbouring dots mostly share a colour: each is packed once.
    Rgba packedDot = *dot;
    std::uint32_t pixel = pixelOf(packedDot, format);
    if (dotWidth_ > 0) {
      std::uint32_t* out = first + pixels.x;
      for (const Rgba* end = dot + area.width; dot != end; ++dot) {
        if (*dot != packedDot) pixel = pixelOf(packedDot = *dot, format);
        for (int copy = 0; copy < dotWidth_; ++copy) *out++ = pixel;
      }
    } else {
      for (int column = area.x; column < area.x + area.width; ++column, ++dot) {
        if (*dot != packedDot) pixel = pixelOf(packedDot = *dot, format);
        std::fill(first + columnStarts_[static_cast<std::size_t>(column)],
                  first + columnStarts_[static_cast<std::size_t>(column) + 1], pixel);
      }
    }
    for (int row = top + 1; row < bottom; ++row) {
      std::memcpy(output + static_cast<std::ptrdiff_t>(row) * pitch + pixels.x, first + pixels.x, rowBytes);
    }
  }
}

void PixelMap::paintSurround(PixelFormat format, std::uint32_t* output, int pitch) const {
  const std::uint32_t black = pixelOf(Rgba{0, 0, 0, 255}, format);
  // In 1920 x 1080 the picture is 1312 x 982 at (304, 49): bands of 49 rows above and below over
  // the full width, then 304 columns on either side, none overlapping.
  const DotRect& p = picture_;
  fillPixels(DotRect{0, 0, outputWidth_, p.y}, black, output, pitch);
  fillPixels(DotRect{0, p.y + p.height, outputWidth_, outputHeight_ - p.y - p.height}, black, output, pitch);
  fillPixels(DotRect{0, p.y, p.x, p.height}, black, output, pitch);
  fillPixels(DotRect{p.x + p.width, p.y, outputWidth_ - p.x - p.width, p.height}, black, output, pitch);
}

}  // namespace cavedart::platform::dots
