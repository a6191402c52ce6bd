#pragma once

#include <cstdint>

#include "platform/keyboard_device.hpp"

namespace cavedart::platform {

// The keyboard service's pause, between what the keyboard sends and the key queue. The Pause key's
// bytes (0xE1 0x1D 0x45) hold the program where it stands until the next press of a key other than
// Shift, Ctrl, Alt and the three locks; that key ends the pause and its key events go nowhere. Every
// scan byte passes on to the keyboard's data port, paused or not, so the key that ends a pause is
// sampled as the PC sampled it. The host keeps the program from running while paused() holds.
class KeyboardPause final : public KeyboardSink {
 public:
  explicit KeyboardPause(KeyboardSink& next) : next_(next) {}

  void scanByte(std::uint8_t byte) override;
  void keyStroke(const KeyStroke& stroke) override;

  // A pause the host begins, as when its player went away; a key ends it as it ends the Pause key's.
  void pause() { paused_ = true; }
  bool paused() const { return paused_; }

 private:
  void press(bool pauseKey);

  KeyboardSink& next_;
  bool paused_ = false;
  bool swallowing_ = false;    // the key that ended the pause is still the newest
  bool extendedNext_ = false;  // after 0xE0
  int pauseBytesLeft_ = 0;     // after 0xE1, the two bytes of a half of the Pause key
};

}  // namespace cavedart::platform
