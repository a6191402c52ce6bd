#pragma once

#include <functional>

namespace cavedart::platform::window {

// What the program still does when the X server ends it from within Xlib (its display lost, a request
// refused), where nothing unwinds and nothing may reach the server again: the game's recording
// completed and kept, as at any other end. One for the process; none until it is set.
void setLastWords(std::function<void(int exitStatus)> lastWords);

// From the handlers, just before they end the program with `exitStatus`: what was set, once.
void sayLastWords(int exitStatus);

}  // namespace cavedart::platform::window
