#pragma once

#include "screen_picture/page_dots.hpp"

namespace cavedart::platform::dots {

// How tall a dot is shown, as a multiple of its width: 640 x 350 dots fill a 4:3 tube.
inline constexpr double dotAspect = (640.0 / 350.0) * (3.0 / 4.0);

// Where the picture of PageDots::width x PageDots::height dots is shown in an output of this many
// pixels, centred, at the 4:3 shape: a whole multiple of the dot width where one fits, else the
// largest size that fits.
DotRect fitPicture(int outputWidth, int outputHeight);

// The picture's size at this many pixels a dot across, the height at the 4:3 shape.
DotRect pictureAtScale(int scale);

}  // namespace cavedart::platform::dots
