#pragma once

#include <cstdint>

#include "frame_handling/frame_beeps.hpp"
#include "frame_handling/shown_page.hpp"
#include "platform/platform.hpp"

namespace cavedart::platform {

// What every host of the game has alike: the PC it stands for, with a VGA-class colour display and a
// keyboard, and the page and beeps it keeps from the program to present at its own pace.
class PcHost : public Display, public KeyboardDevice, public StandardStreams {
 public:
  Platform platform(FaultTraps& traps) { return Platform{*this, *this, *this, traps}; }

  DisplayClass displayClass() const final { return DisplayClass::vga; }
  // 80 x 25 colour text, page 0, the cursor at the top left.
  DisplayStartState startState() const final { return DisplayStartState{}; }
  void show(const DisplayFrame& frame) final { shown_.keep(frame); }
  void beep() final { beeps_.ask(); }

  // The release of the Enter that started the program (or opened the page), so the game starts at once.
  std::uint8_t startScanByte() const final { return 0x9C; }

 protected:
  // A byte of standard output as the console: laid over the page, and a bell in it beeps.
  void writeConsole(std::uint8_t byte) {
    shown_.writeConsole(byte);
    if (byte == '\a') beeps_.ask();
  }

  ShownPage shown_;
  FrameBeeps beeps_;
};

}  // namespace cavedart::platform
