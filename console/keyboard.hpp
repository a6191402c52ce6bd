#pragma once

#include <cstdint>
#include <string>

#include "platform/keyboard_device.hpp"
#include "platform/standard_streams.hpp"
#include "runtime/start_program.hpp"

namespace cavedart {

// The last byte the keyboard sent and the queue of key events. (Interface to be completed with the
// keyboard's implementation; the members below are what the owner and the game rely on.)
class Keyboard {
 public:
  Keyboard(platform::KeyboardDevice& device, platform::StandardStreams& streams,
           const ConsoleRedirected& redirected);

  std::uint8_t sampleScanCode();
  std::string readKey();
  // Every waiting key event is thrown away.
  void discardTypeAhead();
  // Waits for one key from the console, without echo.
  void waitForKey();
};

}  // namespace cavedart
