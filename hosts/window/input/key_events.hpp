#pragma once

#include <SDL_events.h>

#include <functional>
#include <optional>

#include "keyboard/physical_keys/physical_keyboard.hpp"

namespace cavedart::platform::window {

// Turns SDL's keyboard events into physical key events. SDL reports the character a press typed as a
// text event right after the key's own, so a press waits for the event that follows it: its text,
// when that is one, goes with it.
class KeyEvents {
 public:
  explicit KeyEvents(std::function<void(const PhysicalKeyEvent&)> deliver) : deliver_(std::move(deliver)) {}

  // Every event in order; true for one of the keyboard's.
  bool handle(const SDL_Event& event);
  // No more events for now: a press still waiting goes without text.
  void flush();

 private:
  std::function<void(const PhysicalKeyEvent&)> deliver_;
  std::optional<PhysicalKeyEvent> waiting_;
};

// The first code point of UTF-8 text; 0 for none or a malformed one.
char32_t firstCodePoint(const char* text);

}  // namespace cavedart::platform::window
