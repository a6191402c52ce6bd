// Resampling the drawn picture for the icons and the screenshot: each pixel the average, in linear
// light, of the dots it covers.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/dot_image.hpp"

namespace cavedart::tools {
namespace {

// Opaque, so the cases differ in colour and alpha stays 255 throughout.
Rgba grey(std::uint8_t level) {
  return Rgba{level, level, level, 255};
}

constexpr Rgba black{0, 0, 0, 255};
constexpr Rgba white{255, 255, 255, 255};
// Half of full light, in sRGB: 188, not 128
constexpr std::uint8_t halfLight = 188;

// One call of resample and the exact pixels it must give, row by row.
struct ResampleCase {
  std::string name;
  Image source;
  Area area;
  int width;
  int height;
  std::vector<Rgba> expected;
};

// The expected values follow from how far each target pixel reaches. Two pixels made three rows
// high give rows of 2/3 pixel: the first and last lie within one source pixel, while the middle
// one, from 2/3 to 4/3, takes 1/3 from black and 1/3 from white, so it is an even blend, 188. The
// area starting at 0.5 takes half of each pixel and gives 188 too.
TEST(Resample, EachPixelIsTheLinearAverageOfWhatItCovers) {
  const std::vector<ResampleCase> cases = {
      {"the same size copies every pixel",
       Image{2, 2, {grey(0), grey(255), grey(128), grey(64)}},
       {0, 0, 2, 2},
       2,
       2,
       {grey(0), grey(255), grey(128), grey(64)}},
      {"halving averages in linear light",
       Image{2, 1, {black, white}},
       {0, 0, 2, 1},
       1,
       1,
       {grey(halfLight)}},
      {"each channel on its own",
       Image{2, 1, {Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 255}}},
       {0, 0, 2, 1},
       1,
       1,
       {Rgba{halfLight, 0, halfLight, 255}}},
      {"doubling repeats each pixel",
       Image{2, 1, {black, white}},
       {0, 0, 2, 1},
       4,
       1,
       {black, black, white, white}},
      {"a fraction of a stretch blends only where two pixels meet",
       Image{1, 2, {black, white}},
       {0, 0, 1, 2},
       1,
       3,
       {black, grey(halfLight), white}},
      {"an area within the picture takes only its pixels",
       Image{3, 1, {black, white, black}},
       {1, 0, 1, 1},
       1,
       1,
       {white}},
      {"a fractional area weighs the pixels it partly covers",
       Image{2, 1, {black, white}},
       {0.5, 0, 1, 1},
       1,
       1,
       {grey(halfLight)}},
  };
  for (const ResampleCase& c : cases) {
    const Image result = resample(c.source, c.area, c.width, c.height);
    EXPECT_EQ(result.width, c.width) << c.name;
    EXPECT_EQ(result.height, c.height) << c.name;
    // Bytes are compared without tolerance, so a change in rounding or in the light curve shows
    // here.
    EXPECT_EQ(result.pixels, c.expected) << c.name;
  }
}

// Each case breaks one condition: 1 + 1.5 passes the width of 2, -0.5 lies above row 0, an area of
// width 0 covers nothing, and a target width of 0 leaves no pixels to fill.
TEST(Resample, RefusesAnAreaOutsideThePictureAndAnEmptySize) {
  const Image source{2, 2, {black, white, white, black}};
  const struct {
    std::string name;
    Area area;
    int width;
    int height;
  } cases[] = {
      {"past the right edge", {1, 0, 1.5, 1}, 1, 1},
      {"above the top", {0, -0.5, 1, 1}, 1, 1},
      {"an empty area", {0, 0, 0, 1}, 1, 1},
      {"no pixels wide", {0, 0, 2, 2}, 0, 2},
  };
  for (const auto& c : cases) {
    // The name tells which case failed to throw, as they all share this line.
    EXPECT_THROW(resample(source, c.area, c.width, c.height), std::invalid_argument) << c.name;
  }
}

}  // namespace
}  // namespace cavedart::tools
