// The dots at the size they are shown: which pixels each dot covers, the picture drawn through those
// maps, only the changed area drawn again, and the pixel layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "screen_picture/picture_fit.hpp"
#include "screen_picture/pixel_map.hpp"

namespace cavedart::platform::dots {
namespace {

constexpr DotRect wholePicture{0, 0, PageDots::width, PageDots::height};

// A sample of the sizes a window takes: whole multiples, a full HD screen, a resized window between
// multiples, one narrower than the dots, and none.
struct Size {
  const char* name;
  int width;
  int height;
  int dotWidth;  // pixels each dot column covers; 0 where the picture is narrower than the dots
};
constexpr Size sizes[] = {
    {"once", 656, 491, 1},       {"twice", 1312, 982, 2},        {"twice on full HD", 1920, 1080, 2},
    {"resized", 1000, 700, 1},   {"three times", 1968, 1473, 3}, {"narrower than the dots", 500, 400, 0},
    {"a single pixel", 1, 1, 0},
};

DotRect dotAt(int x, int y) {
  return DotRect{x, y, 1, 1};
}

TEST(PixelMap, EachDotCoversWholePixelsAcrossAndWholeRowsOfUnevenHeightDown) {
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.name);
    const PixelMap map(size.width, size.height);
    const DotRect picture = fitPicture(size.width, size.height);
    ASSERT_EQ(map.picture(), picture);
    // The columns follow each other with no gap and fill the picture's width.
    int nextX = picture.x;
    for (int x = 0; x < PageDots::width; ++x) {
      const DotRect pixels = map.pixelsOf(DotRect{x, 0, 1, PageDots::height});
      if (size.dotWidth > 0) {
        ASSERT_EQ(pixels.width, size.dotWidth) << "dot column " << x;
      }
      if (!pixels.empty()) {
        ASSERT_EQ(pixels.x, nextX) << "dot column " << x;
        nextX += pixels.width;
      }
    }
    EXPECT_EQ(nextX, picture.x + picture.width);
    // Down, each line is as tall as the stretch gives it, rounded down or up, and no row shows a line
    // that the exact stretch does not put there.
    const double stretch = static_cast<double>(picture.height) / PageDots::height;
    int nextY = picture.y;
    for (int line = 0; line < PageDots::height; ++line) {
      const DotRect pixels = map.pixelsOf(DotRect{0, line, PageDots::width, 1});
      if (pixels.empty()) continue;
      ASSERT_EQ(pixels.y, nextY) << "line " << line;
      ASSERT_GE(pixels.height, static_cast<int>(std::floor(stretch))) << "line " << line;
      ASSERT_LE(pixels.height, static_cast<int>(std::ceil(stretch))) << "line " << line;
      for (int row = pixels.y - picture.y; row < pixels.y - picture.y + pixels.height; ++row) {
        ASSERT_LT(row / stretch, line + 1) << "row " << row;
        ASSERT_GT((row + 1) / stretch, line) << "row " << row;
      }
      nextY += pixels.height;
    }
    EXPECT_EQ(nextY, picture.y + picture.height);
  }
}

// Dots in diagonal stripes of many colours, so that any dot drawn in another's place shows.
std::vector<Rgba> stripedDots(int shift) {
  std::vector<Rgba> dots(static_cast<std::size_t>(PageDots::width) * PageDots::height);
  for (int y = 0; y < PageDots::height; ++y) {
    for (int x = 0; x < PageDots::width; ++x) {
      const auto level = static_cast<std::uint8_t>((x * 7 + y * 13 + shift) % 256);
      dots[static_cast<std::size_t>(y) * PageDots::width + x] =
          Rgba{level, static_cast<std::uint8_t>(255 - level), 9};
    }
  }
  return dots;
}

constexpr std::uint32_t untouched = 0xDEADBEEF;
constexpr PixelFormat rgba32{};

// An output of 32-bit pixels with rows `pitch` pixels apart, wider than the output as a surface's
// rows may be.
struct Output {
  int width;
  int height;
  int pitch;
  std::vector<std::uint32_t> pixels;
  Output(int w, int h)
      : width(w), height(h), pitch(w + 3), pixels(static_cast<std::size_t>(pitch) * h, untouched) {}
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * pitch + x]; }
  void drawWhole(const PixelMap& map, const std::vector<Rgba>& dots) {
    map.paintSurround(rgba32, pixels.data(), pitch);
    map.draw(dots, wholePicture, rgba32, pixels.data(), pitch);
  }
};

std::uint32_t packed(Rgba dot) {
  return 0xFF000000u | static_cast<std::uint32_t>(dot.b) << 16 | static_cast<std::uint32_t>(dot.g) << 8 |
         dot.r;
}

bool inside(DotRect rect, int x, int y) {
  return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

TEST(PixelMap, EveryPixelShowsItsDotAndBlackAroundThePicture) {
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.name);
    const PixelMap map(size.width, size.height);
    const std::vector<Rgba> dots = stripedDots(0);
    Output output(size.width, size.height);
    output.drawWhole(map, dots);
    std::vector<std::uint32_t> expected(output.pixels.size(), 0xFF000000u);
    for (int y = 0; y < PageDots::height; ++y) {
      for (int x = 0; x < PageDots::width; ++x) {
        const DotRect pixels = map.pixelsOf(dotAt(x, y));
        for (int row = pixels.y; row < pixels.y + pixels.height; ++row) {
          std::fill_n(expected.begin() + row * output.pitch + pixels.x, pixels.width,
                      packed(dots[static_cast<std::size_t>(y) * PageDots::width + x]));
        }
      }
    }
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < output.pitch; ++x) {
        const std::uint32_t wanted =
            x < size.width ? expected[static_cast<std::size_t>(y) * output.pitch + x] : untouched;
        ASSERT_EQ(output.at(x, y), wanted) << x << "," << y;
      }
    }
  }
}

TEST(PixelMap, AnAreaDrawnAgainChangesOnlyItsPixels) {
  const DotRect areas[] = {{40, 20, 32, 16}, {0, 0, 1, 1}, {PageDots::width - 8, PageDots::height - 4, 8, 4}};
  for (const Size& size : sizes) {
    for (const DotRect& area : areas) {
      SCOPED_TRACE(size.name);
      SCOPED_TRACE(area.x);
      const PixelMap map(size.width, size.height);
      Output output(size.width, size.height);
      output.drawWhole(map, stripedDots(0));
      const Output before = output;
      const std::vector<Rgba> after = stripedDots(100);
      map.draw(after, area, rgba32, output.pixels.data(), output.pitch);
      Output fresh(size.width, size.height);
      fresh.drawWhole(map, after);
      const DotRect changed = map.pixelsOf(area);
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < output.pitch; ++x) {
          ASSERT_EQ(output.at(x, y), inside(changed, x, y) ? fresh.at(x, y) : before.at(x, y))
              << x << "," << y;
        }
      }
    }
  }
}

TEST(PixelMap, EachPixelLayoutGetsItsBytesWhereItWantsThem) {
  struct Case {
    const char* name;
    PixelFormat format;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"bytes R, G, B, A in memory", PixelFormat{0, 8, 16, 0xFF000000}, 0xFF332211},
      {"ARGB in a 32-bit word", PixelFormat{16, 8, 0, 0xFF000000}, 0xFF112233},
      {"XRGB: no alpha", PixelFormat{16, 8, 0, 0}, 0x00112233},
      {"BGRX in a 32-bit word", PixelFormat{8, 16, 24, 0}, 0x33221100},
  };
  const PixelMap map(PageDots::width, 491);
  std::vector<Rgba> dots(static_cast<std::size_t>(PageDots::width) * PageDots::height,
                         Rgba{0x11, 0x22, 0x33});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Output output(PageDots::width, 491);
    map.draw(dots, dotAt(5, 5), test.format, output.pixels.data(), output.pitch);
    const DotRect pixels = map.pixelsOf(dotAt(5, 5));
    EXPECT_EQ(output.at(pixels.x, pixels.y), test.expected);
  }
}

}  // namespace
}  // namespace cavedart::platform::dots
