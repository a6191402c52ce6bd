// Any bytes as a PSF font: the reader accepts or refuses them without fault, and a font it accepts
// draws without fault.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "screen_picture/font.hpp"
#include "screen_picture/page_dots.hpp"

namespace {

using cavedart::platform::Cell;
using cavedart::platform::CursorView;
using cavedart::platform::DisplayFrame;
using namespace cavedart::platform::dots;

void check(bool condition) {
  if (!condition) std::abort();
}

// Every code, in many attributes and with the cursor on the last cell.
void drawEveryCode(const Font& font) {
  std::vector<Cell> cells(40 * 43);
  for (std::size_t cell = 0; cell < cells.size(); ++cell) {
    cells[cell] = Cell{static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(cell * 7 / 3)};
  }
  PageDots dots(font);
  DotRect changed =
      dots.draw(DisplayFrame{cells, 40, 43, true, CursorView{true, 43, 40, 4, 7}, 9}, BlinkPhase{});
  check(changed == (DotRect{0, 0, PageDots::width, PageDots::height}));
  check(dots.dots().size() == static_cast<std::size_t>(PageDots::width) * PageDots::height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Font font;
  try {
    font = parsePsf(std::span<const std::uint8_t>(data, size));
  } catch (const FontError&) {
    return 0;
  }
  drawEveryCode(font);
  return 0;
}
