/*
 * Scales part of a picture by area averaging. Each target pixel is mapped to a rectangle of the
 * source, the dots under it are summed in linear light, weighted by the area they share with it,
 * and the sum is divided by the rectangle's area and encoded back to sRGB bytes.
 */
#include "tools/dot_image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace cavedart::tools {
namespace {

double linearOf(std::uint8_t encoded) {
  const double v = encoded / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Filled on the first call and kept, so the loops look a channel up instead of calling pow for
// every dot.
const std::array<double, 256>& linearTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> values{};
    for (int i = 0; i < 256; ++i)
      values[static_cast<std::size_t>(i)] = linearOf(static_cast<std::uint8_t>(i));
    return values;
  }();
  return table;
}

// The inverse of linearOf: 0.5 gives about 0.7354, times 255 is 187.5 and a little more, so 188.
// The clamp keeps rounding errors in the sum from leaving the byte's range.
std::uint8_t encodedOf(double linear) {
  const double v = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// How much of source pixel i (covering [i, i + 1)) lies in [from, to).
double overlap(int i, double from, double to) {
  return std::max(0.0, std::min<double>(i + 1, to) - std::max<double>(i, from));
}

}  // namespace

Image resample(const Image& source, const Area& area, int width, int height) {
  if (width < 1 || height < 1) throw std::invalid_argument("a picture needs at least one pixel");
  // The loops below rely on this: with no negative start, the casts to int round down to the first
  // dot touched.
  if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 || area.x + area.width > source.width ||
      area.y + area.height > source.height) {
    throw std::invalid_argument("the area leaves the picture");
  }
  const std::array<double, 256>& linear = linearTable();
  const double stepX = area.width / width;
  const double stepY = area.height / height;
  Image result{width, height, std::vector<Rgba>(static_cast<std::size_t>(width * height))};
  for (int y = 0; y < height; ++y) {
    const double top = area.y + y * stepY;
    const double bottom = top + stepY;
    for (int x = 0; x < width; ++x) {
      const double left = area.x + x * stepX;
      const double right = left + stepX;
      double r = 0, g = 0, b = 0, a = 0;
      // The test against the source's height stops a bottom edge that rounding pushed just past
      // the picture from reading a row too far.
      for (int sy = static_cast<int>(top); sy < bottom && sy < source.height; ++sy) {
        const double weightY = overlap(sy, top, bottom);
        for (int sx = static_cast<int>(left); sx < right && sx < source.width; ++sx) {
          const double weight = weightY * overlap(sx, left, right);
          const Rgba& dot = source.at(sx, sy);
          r += weight * linear[dot.r];
          g += weight * linear[dot.g];
          b += weight * linear[dot.b];
          // Alpha is averaged as it stands, without the light curve, and doesn't weigh the
          // colours.
          a += weight * dot.a;
        }
      }
      const double covered = stepX * stepY;
      result.pixels[static_cast<std::size_t>(y * width + x)] =
          Rgba{encodedOf(r / covered), encodedOf(g / covered), encodedOf(b / covered),
               static_cast<std::uint8_t>(std::lround(a / covered))};
    }
  }
  return result;
}

}  // namespace cavedart::tools
