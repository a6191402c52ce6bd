#include "hosts/window/window_picture.hpp"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "hosts/window/window_icon.hpp"
#include "process/environment.hpp"
#include "screen_picture/picture_fit.hpp"

namespace cavedart::platform::window {
namespace {

using dots::DotRect;
using dots::PageDots;

// Room for the window's frame and title within the desktop.
constexpr int decorationAllowance = 48;

[[noreturn]] void unavailable(const char* what) {
  throw WindowUnavailable(std::string(what) + ": " + SDL_GetError());
}

// What is wrong with the display when SDL found none it could show on.
std::string noDisplay() {
  std::string named;
  for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const std::string_view value = environmentValue(variable);
    if (value.empty()) continue;
    named += (named.empty() ? "" : " or ") + std::string(variable) + "=" + std::string(value);
  }
  if (named.empty()) return "no display: neither DISPLAY nor WAYLAND_DISPLAY names one";
  return "no display: cannot reach " + named;
}

SDL_Rect sdlRect(const DotRect& rect) {
  return SDL_Rect{rect.x, rect.y, rect.width, rect.height};
}

// Whether the dots can go straight into pixels of this format: 32 bits, a whole byte a colour.
bool takesDotsStraight(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0;
}

dots::PixelFormat pixelFormatOf(const SDL_PixelFormat& format) {
  return dots::PixelFormat{format.Rshift, format.Gshift, format.Bshift, format.Amask};
}

}  // namespace

WindowPicture::WindowPicture(bool fullscreen) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) unavailable("no display");
  // Without a display SDL falls back on drivers that show nothing.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowUnavailable(noDisplay());
  }
  // The largest whole multiple of the picture that fits on the desktop.
  SDL_Rect desktop{0, 0, PageDots::width, PageDots::height * 2};
  SDL_GetDisplayUsableBounds(0, &desktop);
  DotRect size = dots::fitPicture(desktop.w, desktop.h - decorationAllowance);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("cavedart", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(size.width, PageDots::width / 2),
                             std::max(size.height, PageDots::height / 2), flags);
  if (window_ == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unavailable("cannot open a window");
  }
  giveWindowIcon(window_);
  if (fullscreen) SDL_ShowCursor(SDL_DISABLE);
  // Asked for the window's surface, SDL would otherwise open OpenGL to see whether a renderer should
  // stand in for the window system's own image, and keep its libraries loaded.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window_) == nullptr) {
    const std::string error = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowUnavailable("cannot draw in the window: " + error);
  }
}

WindowPicture::~WindowPicture() {
  if (converted_ != nullptr) SDL_FreeSurface(converted_);
  xErrors_.windowGoing(window_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowPicture::show(std::span<const dots::Rgba> dots, std::span<const DotRect> changed) {
  if (changed.empty() && !damaged_) return;
  // Fetched anew each time: a resize makes a new one.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) unavailable("cannot draw in the window");
  SDL_Surface* target = drawingSurface(surface);
  const bool whole = damaged_ || surface->w != map_.outputWidth() || surface->h != map_.outputHeight();
  if (whole) map_ = dots::PixelMap(surface->w, surface->h);
  const dots::PixelFormat format = pixelFormatOf(*target->format);
  auto* pixels = static_cast<std::uint32_t*>(target->pixels);
  const int pitch = target->pitch / static_cast<int>(sizeof(std::uint32_t));
  sent_.clear();
  if (whole) {
    map_.paintSurround(format, pixels, pitch);
    map_.draw(dots, DotRect{0, 0, PageDots::width, PageDots::height}, format, pixels, pitch);
    sent_.push_back(SDL_Rect{0, 0, surface->w, surface->h});
  } else {
    for (const DotRect& area : changed) {
      map_.draw(dots, area, format, pixels, pitch);
      if (const DotRect shown = map_.pixelsOf(area); !shown.empty()) sent_.push_back(sdlRect(shown));
    }
  }
  if (target != surface) {
    for (SDL_Rect rect : sent_) SDL_BlitSurface(target, &rect, surface, &rect);
  }
  if (!sent_.empty()) SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
  damaged_ = false;
}

void WindowPicture::setTitle(std::string_view note) {
  std::string title = "cavedart";
  if (!note.empty()) title += " - " + std::string(note);
  SDL_SetWindowTitle(window_, title.c_str());
}

SDL_Surface* WindowPicture::drawingSurface(SDL_Surface* window) {
  if (takesDotsStraight(*window->format)) return window;
  if (converted_ != nullptr && converted_->w == window->w && converted_->h == window->h) return converted_;
  if (converted_ != nullptr) SDL_FreeSurface(converted_);
  converted_ = SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_XRGB8888);
  if (converted_ == nullptr) unavailable("cannot draw in the window");
  SDL_SetSurfaceBlendMode(converted_, SDL_BLENDMODE_NONE);
  // Drawn whole, since it is new.
  damaged_ = true;
  return converted_;
}

}  // namespace cavedart::platform::window
