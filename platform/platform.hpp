#pragma once

#include "platform/display.hpp"
#include "platform/fault_traps.hpp"
#include "platform/keyboard_device.hpp"
#include "platform/standard_streams.hpp"

namespace cavedart::platform {

// The host's services, as one implementation (scripted, terminal, window) provides them.
struct Platform {
  Display& display;
  KeyboardDevice& keyboard;
  StandardStreams& streams;
  FaultTraps& traps;
};

}  // namespace cavedart::platform
