#include "hosts/window/window_icon.hpp"

#include <SDL.h>

namespace cavedart::platform::window {

void giveWindowIcon(SDL_Window* window) {
  // SDL copies the pixels; it never writes them.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(windowIcon.rgba.data()), windowIcon.size,
                                         windowIcon.size, 32, windowIcon.size * 4, SDL_PIXELFORMAT_RGBA32);
  // Without memory for it, the window goes without an icon.
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace cavedart::platform::window
