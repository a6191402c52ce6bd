#pragma once

#include <cstdint>
#include <span>

struct SDL_Window;

namespace cavedart::platform::window {

// A square icon of size x size pixels, row by row, 4 bytes each (R, G, B, A).
struct WindowIcon {
  int size = 0;
  std::span<const std::uint8_t> rgba;
};

// The window's own icon, drawn by the build from a frame of the game as the installed icons are.
extern const WindowIcon windowIcon;

// Gives the window its icon (on X11 _NET_WM_ICON), for window managers that show no desktop entry's.
void giveWindowIcon(SDL_Window* window);

}  // namespace cavedart::platform::window
