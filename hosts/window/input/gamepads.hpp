#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <chrono>
#include <map>

#include "keyboard/controls/gamepad.hpp"
#include "keyboard/controls/held_controls.hpp"

namespace cavedart::platform::window {

// The gamepads SDL knows as game controllers, plugged in before the start or later: each one's
// buttons and left stick held as controls. One that is unplugged lets go of what it held.
class Gamepads {
 public:
  // Without the game controller subsystem (no joystick support on the system) there are no pads.
  explicit Gamepads(HeldControls& held);
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Every event in order, with the time since the start; true for one of a pad's.
  bool handle(const SDL_Event& event, std::chrono::nanoseconds now);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    PadReading reading;
  };
  void holdNow(SDL_JoystickID id, const PadReading& reading, std::chrono::nanoseconds now);

  HeldControls& held_;
  bool available_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
};

// The pad button at SDL's game controller button, by where it sits; none for those that do not play.
std::optional<PadButton> padButtonOf(SDL_GameControllerButton button);

}  // namespace cavedart::platform::window
