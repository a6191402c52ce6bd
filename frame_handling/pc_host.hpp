#pragma once

#include <cstdint>
#include <string_view>

#include "frame_handling/frame_beeps.hpp"
#include "frame_handling/shown_page.hpp"
#include "keyboard/pc_keyboard/input_queue.hpp"
#include "keyboard/pc_keyboard/keyboard_pause.hpp"
#include "platform/platform.hpp"

namespace cavedart::platform {

// What a host shows beside the game's screen while the game is paused.
inline constexpr std::string_view pausedText = "Paused: a key goes on";

// What the player asked of the host, alike in every host.
struct PlayerChoices {
  bool quiet = false;         // no beep is sounded
  bool pauseWhenAway = true;  // the game pauses when the player leaves the host
};

// What every host of the game has alike: the PC it stands for, with a VGA-class colour display and a
// keyboard, and the page and beeps it keeps from the program to present at its own pace.
class PcHost : public Display, public KeyboardDevice, public StandardStreams {
 public:
  explicit PcHost(PlayerChoices choices = {}) : choices_(choices) {}

  Platform platform(FaultTraps& traps) { return Platform{*this, *this, *this, traps}; }

  DisplayClass displayClass() const final { return DisplayClass::vga; }
  // 80 x 25 colour text, page 0, the cursor at the top left.
  DisplayStartState startState() const final { return DisplayStartState{}; }
  void show(const DisplayFrame& frame) final { shown_.keep(frame); }
  void beep() final {
    if (!choices_.quiet) beeps_.ask();
  }

  // The release of the Enter that started the program (or opened the page), so the game starts at once.
  std::uint8_t startScanByte() const final { return 0x9C; }
  void writeConsoleByte(std::uint8_t byte) final { writeConsole(byte); }

 protected:
  // A byte of standard output as the console: laid over the page, and a bell in it beeps.
  void writeConsole(std::uint8_t byte) {
    shown_.writeConsole(byte);
    if (byte == '\a') beep();
  }

  // The player left the host (its window or page went out of sight): the game pauses as for the Pause
  // key, unless the player asked it to fly on.
  void playerLeft() {
    if (choices_.pauseWhenAway) pause_.pause();
  }
  // While this holds, the host runs no frame of the game: it waits for input.
  bool paused() const { return pause_.paused(); }

  ShownPage shown_;
  FrameBeeps beeps_;
  // The keys' way in: the keyboard service's pause, then the queue the game's polls take them from.
  InputQueue queue_;
  KeyboardPause pause_{queue_};

 private:
  PlayerChoices choices_;
};

}  // namespace cavedart::platform
