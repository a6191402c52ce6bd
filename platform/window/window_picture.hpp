#pragma once

#include <SDL_render.h>
#include <SDL_video.h>

#include <span>
#include <stdexcept>

#include "platform/dots/page_dots.hpp"

namespace cavedart::platform::window {

// The window could not be opened: no display, or SDL refused.
class WindowUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window and what it shows: the page's dots at the 4:3 shape, scaled to the window's size.
//
// The dots go first to a picture scaled up by whole numbers (each dot a block of equal pixels), then
// smoothly to the window's size: a dot is about 1.37 pixels tall for every pixel wide, and scaling the
// dots straight to that would give some lines a pixel more than others.
class WindowPicture {
 public:
  // Throws WindowUnavailable.
  explicit WindowPicture(bool fullscreen);
  ~WindowPicture();
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  // Takes the dots in `changed` and shows the picture; with nothing changed and nothing to repair,
  // it does nothing.
  void show(std::span<const dots::Rgba> dots, dots::DotRect changed);
  // After a resize, or where the window system lost what was shown: the whole is shown again.
  void invalidate() { damaged_ = true; }
  // After the renderer lost its textures (a reset of the graphics device): made anew, and the whole shown.
  void texturesLost();

 private:
  void fitToOutput();
  void scaleUp(dots::DotRect area);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* dots_ = nullptr;
  SDL_Texture* scaled_ = nullptr;
  int scaleX_ = 0;
  int scaleY_ = 0;
  dots::DotRect picture_;  // where in the window's pixels the picture goes
  bool damaged_ = true;
};

}  // namespace cavedart::platform::window
