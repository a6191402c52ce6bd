#include "screen_picture/picture_fit.hpp"

#include <algorithm>
#include <cmath>

namespace cavedart::platform::dots {
namespace {

// The picture's height in pixels for a width of `scale` pixels a dot
int heightAtScale(double scale) {
  return static_cast<int>(std::lround(PageDots::height * dotAspect * scale));
}

}  // namespace

DotRect fitPicture(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return DotRect{};
  // heightAtScale(n) never exceeds n * heightAtScale(1), so this multiple fits
  int scale = std::min(outputWidth / PageDots::width, outputHeight / heightAtScale(1));
  int width = 0;
  int height = 0;
  if (scale > 0) {
    const DotRect whole = pictureAtScale(scale);
    width = whole.width;
    height = whole.height;
  } else {
    double shape = PageDots::width / (PageDots::height * dotAspect);
    if (outputWidth <= outputHeight * shape) {
      width = outputWidth;
      height = std::min(outputHeight, static_cast<int>(std::lround(outputWidth / shape)));
    } else {
      height = outputHeight;
      width = std::min(outputWidth, static_cast<int>(std::lround(outputHeight * shape)));
    }
  }
  return DotRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

DotRect pictureAtScale(int scale) {
  return DotRect{0, 0, PageDots::width * scale, heightAtScale(scale)};
}

}  // namespace cavedart::platform::dots
