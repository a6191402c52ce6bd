#pragma once

#include <SDL_surface.h>
#include <SDL_video.h>

#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "hosts/window/x11/x_protocol_errors.hpp"
#include "screen_picture/page_dots.hpp"
#include "screen_picture/pixel_map.hpp"

namespace cavedart::platform::window {

// The window could not be opened: no display, or SDL refused.
class WindowUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window and what it shows: the page's dots at the 4:3 shape, at the window's size.
//
// The dots that changed are drawn straight into the window's own surface at its size, through the
// dots library's pixel maps, and only their rectangles are sent to the display. No renderer and no
// OpenGL: on X11 the surface is SDL's shared-memory image, so nothing of a graphics driver is loaded.
class WindowPicture {
 public:
  // Throws WindowUnavailable.
  explicit WindowPicture(bool fullscreen);
  ~WindowPicture();
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  // Draws the dots of the areas that changed and sends them; with nothing changed and nothing to
  // repair, it does nothing.
  void show(std::span<const dots::Rgba> dots, std::span<const dots::DotRect> changed);
  // After a resize, or where the window system lost what was shown: the whole is drawn again.
  void invalidate() { damaged_ = true; }
  // The window's title: the program's name, and after it what the host says beside the game.
  void setTitle(std::string_view note);

 private:
  // Where the surface's pixels are 32 bits with a byte a colour, the dots go straight into it;
  // otherwise into a surface of that form, copied and converted to the window's.
  SDL_Surface* drawingSurface(SDL_Surface* window);

  // Before SDL's video starts, and kept until it has gone
  XProtocolErrors xErrors_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* converted_ = nullptr;
  dots::PixelMap map_;
  std::vector<SDL_Rect> sent_;
  bool damaged_ = true;
};

}  // namespace cavedart::platform::window
