/*
 * Runs the real flight loop on a scripted machine and collects the page shown at each keyboard
 * sample. The display holds only the last page shown, and the keyboard copies it into the list
 * whenever the game samples for keys. The keyboard also ends the run, by throwing an exception
 * that is caught around runProgram.
 */
#include "tests/browser/native_frames.hpp"

#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/scripted/scripted_platform.hpp"

namespace cavedart::browser_tests {
namespace {

using namespace cavedart::platform;

struct Enough {};

class LastShown final : public Display {
 public:
  DisplayClass displayClass() const override { return DisplayClass::vga; }
  DisplayStartState startState() const override { return DisplayStartState{}; }
  void show(const DisplayFrame& frame) override {
    page_.cells.assign(frame.cells.begin(), frame.cells.end());
    page_.frame = frame;
  }
  void beep() override {}
  const ShownPage& page() const { return page_; }

 private:
  ShownPage page_;
};

// Every sample finds no key, as the page's first frames do, and keeps what the frame before showed.
class NoKeys final : public KeyboardDevice {
 public:
  NoKeys(const LastShown& display, std::vector<ShownPage>& pages, int frames)
      : display_(display), pages_(pages), frames_(frames) {}
  std::uint8_t startScanByte() const override { return 0x9C; }
  void poll(KeyboardSink&) override {}
  void pollAtSample(KeyboardSink&) override {
    pages_.push_back(display_.page());
    // The page is stored before the count is tested, so 60 frames give 61 entries, 0 to 60.
    if (static_cast<int>(pages_.size()) > frames_) throw Enough{};
  }
  // A game that stops to wait for a key ends the run early, leaving fewer pages.
  void waitForInput() override { throw Enough{}; }

 private:
  const LastShown& display_;
  std::vector<ShownPage>& pages_;
  int frames_;
};

}  // namespace

std::vector<ShownPage> nativeFirstFrames(int frames) {
  std::vector<ShownPage> pages;
  LastShown display;
  NoKeys keyboard(display, pages, frames);
  ScriptedStreams streams;
  ScriptedTraps traps;
  try {
    runProgram(Platform{display, keyboard, streams, traps}, &flightLoop);
  } catch (const Enough&) {
  }
  for (ShownPage& page : pages) page.frame.cells = page.cells;
  return pages;
}

}  // namespace cavedart::browser_tests
