/*
 * Follows SDL's controller events and, after each change, hands on the whole set of controls a pad
 * now holds. Open pads are kept in a map by joystick instance id, each with its latest reading. A
 * button or axis event updates its part of that reading, and the controls are then worked out
 * again from all of it, so a held stick still counts when a button is let go. Button, axis and
 * removal events for an id not in the map change nothing.
 */
#include "hosts/window/input/gamepads.hpp"

#include <SDL.h>

#include <algorithm>

namespace cavedart::platform::window {
namespace {

// A stick's axis from SDL's -32768 .. 32767 to -1 .. 1.
double stickPosition(Sint16 value) {
  // SDL's range has one more step below zero than above: -32768 / 32767.0 falls just under -1 and
  // is raised to it, while 32767 gives exactly 1.
  return std::max(-1.0, value / 32767.0);
}

}  // namespace

std::optional<PadButton> padButtonOf(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::south;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::east;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::west;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::north;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::dpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::dpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::dpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::dpadRight;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::start;
    default:
      return std::nullopt;
  }
}

Gamepads::Gamepads(HeldControls& held) : held_(held) {
  // The pads present at the start come as added events, as do those plugged in later.
  available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
  // The controllers are closed while their subsystem still runs; it is given back only if the
  // constructor started it.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  if (available_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::handle(const SDL_Event& event, std::chrono::nanoseconds now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (controller == nullptr) return true;
      // In an added event `which` is a device index, fit for opening; in the removal, button and
      // axis events it is the instance id, so the map needs the id asked of the open controller.
      // SDL counts the opens of a controller, so closing a repeated one below leaves the first in
      // use.
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      // A pad already open is reported again when it was there before the subsystem started
      if (!pads_.emplace(id, Pad{controller, {}}).second) SDL_GameControllerClose(controller);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto pad = pads_.find(event.cdevice.which);
      if (pad == pads_.end()) return true;
      SDL_GameControllerClose(pad->second.controller);
      // The iterator is dead after this, so the release below takes the id from the event.
      pads_.erase(pad);
      // SDL lets go of its buttons as it goes; whatever it held is let go here all the same
      held_.hold(ControlSource{ControlSource::Kind::pad, event.cdevice.which}, ControlSet(), now);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto pad = pads_.find(event.cbutton.which);
      std::optional<PadButton> button =
          padButtonOf(static_cast<SDL_GameControllerButton>(event.cbutton.button));
      // A button without a part in play still counts as handled.
      if (pad == pads_.end() || !button) return true;
      pad->second.reading.press(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
      holdNow(pad->first, pad->second.reading, now);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto pad = pads_.find(event.caxis.which);
      if (pad == pads_.end()) return true;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        pad->second.reading.stickX = stickPosition(event.caxis.value);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        pad->second.reading.stickY = stickPosition(event.caxis.value);
      // The other axes leave the reading as it was, so the same controls are held again.
      holdNow(pad->first, pad->second.reading, now);
      return true;
    }
    default:
      return false;
  }
}

void Gamepads::holdNow(SDL_JoystickID id, const PadReading& reading, std::chrono::nanoseconds now) {
  held_.hold(ControlSource{ControlSource::Kind::pad, id}, padControls(reading), now);
}

}  // namespace cavedart::platform::window
