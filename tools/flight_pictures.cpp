// Draws cavedart's icons, the window's own icon and the README's screenshot from a real frame: the game
// flies on the scripted platform, and the frame it shows is drawn as the window draws it; the icons are
// cut from that picture.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/scripted/scripted_platform.hpp"
#include "screen_picture/font_file.hpp"
#include "screen_picture/page_dots.hpp"
#include "screen_picture/picture_fit.hpp"
#include "screen_picture/pixel_map.hpp"
#include "tools/dot_image.hpp"
#include "tools/png_file.hpp"

namespace cavedart::tools {
namespace {

using platform::dots::PageDots;

// Far enough to reach the narrowest passage, where the walls close in above and below the ship; flying
// straight on from its start row, it never touches them (a crash would wait for an answer at the prompt,
// which the empty script ends with an error).
constexpr int framesFlown = 1030;
// The icon: a square of the shown picture this many dots wide, centred on the ship: at 16 pixels the ship
// is still six wide, and at every size the walls close in above and below it.
constexpr double iconWidthDots = 128;
// A launcher that cuts its own shape out of an icon (a circle, a rounded square) keeps at least the
// middle circle of this share of its width: the maskable icon is the icon's square widened by it, so
// that the cut keeps all the icon shows across.
constexpr double maskableKeeps = 0.8;

// Draws every frame it is shown, as the window would.
class DrawingDisplay final : public platform::Display {
 public:
  explicit DrawingDisplay(PageDots& dots) : dots_(dots) {}
  platform::DisplayClass displayClass() const override { return platform::DisplayClass::vga; }
  platform::DisplayStartState startState() const override { return {}; }
  void show(const platform::DisplayFrame& frame) override { dots_.draw(frame, platform::dots::BlinkPhase{}); }
  void beep() override {}

 private:
  PageDots& dots_;
};

struct FlownFrame {
  Image picture;
  int shipRow = 0;  // counted from 1, as the game counts
  int shipCol = 0;
};

FlownFrame flyTheGame(const platform::dots::Font& font) {
  PageDots dots(font);
  DrawingDisplay display(dots);
  platform::ScriptedKeyboard keyboard;
  platform::ScriptedStreams streams;
  platform::ScriptedTraps traps;
  const ConsoleRedirected redirected;
  Machine machine(platform::Platform{display, keyboard, streams, traps}, redirected, [](Machine&) {});
  FlightLoop loop(machine);
  loop.startUp();
  for (int frame = 1; frame <= framesFlown; ++frame) {
    keyboard.addStep({});
    loop.runFrame();
  }
  return FlownFrame{Image{PageDots::width, PageDots::height, dots.dots()}, loop.shipRow(), loop.shipCol()};
}

// The whole picture at the 4:3 shape, each dot two pixels wide, as the window draws it at that size:
// through the dots library's maps of dots to pixels.
Image screenshotOf(const Image& dots) {
  const platform::dots::DotRect size = platform::dots::pictureAtScale(2);
  const platform::dots::PixelMap map(size.width, size.height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height);
  const platform::dots::PixelFormat format{0, 8, 16, 0xFF000000};
  map.draw(dots.pixels, platform::dots::DotRect{0, 0, PageDots::width, PageDots::height}, format,
           pixels.data(), size.width);
  Image shot{size.width, size.height, {}};
  shot.pixels.reserve(pixels.size());
  for (std::uint32_t pixel : pixels) {
    shot.pixels.push_back(Rgba{static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                               static_cast<std::uint8_t>(pixel >> 16), 255});
  }
  return shot;
}

// A square of the shown picture around the ship: its three cells of wing, body and nose (the columns
// before shipCol, the rows either side of shipRow) at the middle, in the screenshot's pixels.
Area iconArea(const FlownFrame& frame, const Image& shot) {
  constexpr int cellWidth = PageDots::textWidth / 40;
  constexpr int cellHeight = 8;
  const double centreX = PageDots::borderWidth + (frame.shipCol - 0.5) * cellWidth;
  const double centreY = PageDots::borderHeight + (frame.shipRow - 0.5) * cellHeight;
  const double heightLines = iconWidthDots / platform::dots::dotAspect;
  const double pixelsAcross = static_cast<double>(shot.width) / PageDots::width;
  const double pixelsDown = static_cast<double>(shot.height) / PageDots::height;
  return Area{(centreX - iconWidthDots / 2) * pixelsAcross, (centreY - heightLines / 2) * pixelsDown,
              iconWidthDots * pixelsAcross, heightLines * pixelsDown};
}

Area widened(const Area& area, double factor) {
  const double width = area.width / factor;
  const double height = area.height / factor;
  return Area{area.x - (width - area.width) / 2, area.y - (height - area.height) / 2, width, height};
}

// The window's icon as the program takes it in: the bytes of its pixels, row by row.
void writeRawPixels(const std::filesystem::path& path, const Image& image) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(image.pixels.data()),
             static_cast<std::streamsize>(image.pixels.size() * sizeof(platform::dots::Rgba)));
  file.close();
  if (!file) throw std::runtime_error(path.string() + ": cannot write");
}

void writePictures(const std::string& fontPath, const std::filesystem::path& directory, int windowIconSize,
                   const std::vector<int>& iconSizes) {
  const FlownFrame frame = flyTheGame(platform::dots::loadFontFile(fontPath));
  std::filesystem::create_directories(directory);
  const Image shot = screenshotOf(frame.picture);
  writePng((directory / "screenshot.png").string(), shot);
  const Area icon = iconArea(frame, shot);
  writeRawPixels(directory / "window_icon.rgba", resample(shot, icon, windowIconSize, windowIconSize));
  for (int size : iconSizes) {
    const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = directory / "hicolor" / sizeName / "apps";
    std::filesystem::create_directories(folder);
    writePng((folder / "cavedart.png").string(), resample(shot, icon, size, size));
  }
  const int largest = *std::max_element(iconSizes.begin(), iconSizes.end());
  writePng((directory / "maskable.png").string(),
           resample(shot, widened(icon, maskableKeeps), largest, largest));
}

}  // namespace
}  // namespace cavedart::tools

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: cavedart_flight_pictures FONT DIRECTORY WINDOW_ICON_SIZE ICON_SIZE...\n";
    return 2;
  }
  try {
    std::vector<int> iconSizes;
    for (int i = 4; i < argc; ++i) iconSizes.push_back(std::stoi(argv[i]));
    cavedart::tools::writePictures(argv[1], argv[2], std::stoi(argv[3]), iconSizes);
    return EXIT_SUCCESS;
  } catch (const std::exception& failure) {
    std::cerr << "cavedart_flight_pictures: " << failure.what() << "\n";
    return EXIT_FAILURE;
  }
}
