/*
 * Opens an SDL window and shows the page of dots in it through two scalings. A change goes into
 * the streaming texture `dots_`, is enlarged by whole numbers into the target texture `scaled_`,
 * and reaches the window at the rectangle `picture_`. Since `scaled_` keeps its contents between
 * calls, show() uploads and enlarges just the changed rectangle. When `damaged_` is set, it has
 * fitToOutput() work out the sizes first and then takes the whole page.
 */
#include "platform/window/window_picture.hpp"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/dots/picture_fit.hpp"
#include "platform/window/window_icon.hpp"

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
  // An empty variable counts as not set; with both set the text reads like
  // "WAYLAND_DISPLAY=wayland-0 or DISPLAY=:0".
  std::string named;
  for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = SDL_getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    named += (named.empty() ? "" : " or ") + std::string(variable) + "=" + value;
  }
  if (named.empty()) return "no display: neither DISPLAY nor WAYLAND_DISPLAY names one";
  return "no display: cannot reach " + named;
}

SDL_Rect sdlRect(const DotRect& rect) {
  return SDL_Rect{rect.x, rect.y, rect.width, rect.height};
}

// Rounds up, for a numerator from 0 and a positive denominator: 1440 over 640 gives 2079 / 640, so
// 3, where plain division gives 2.
int ceilingDivide(int numerator, int denominator) {
  return (numerator + denominator - 1) / denominator;
}

// Whether the renderer's OpenGL is one that draws on the processor (Mesa's llvmpipe and softpipe, as
// on a virtual machine or a display without a graphics card): there it costs several times what SDL's
// own software renderer does.
bool rasterisesOnProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // The question below needs a current OpenGL context, so other renderers are ruled out first; the
  // prefix also takes in "opengles2".
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !std::string_view(info.name).starts_with("opengl")) {
    return false;
  }
  constexpr unsigned glRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(glRenderer) : nullptr;
  // Without a name nothing speaks against the renderer, and createRenderer() keeps it.
  if (name == nullptr) return false;
  const std::string_view rendererName(reinterpret_cast<const char*>(name));
  return rendererName.find("llvmpipe") != rendererName.npos ||
         rendererName.find("softpipe") != rendererName.npos;
}

SDL_Renderer* createRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  // A renderer named in SDL_RENDER_DRIVER is the user's choice.
  if (renderer == nullptr || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr ||
      !rasterisesOnProcessor(renderer)) {
    return renderer;
  }
  // SDL allows a window one renderer at a time, so the first must go before the second is made.
  SDL_DestroyRenderer(renderer);
  // Nor may the window's own surface go through OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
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
  // The size set above stands in when SDL cannot tell the bounds.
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
  renderer_ = createRenderer(window_);
  if (renderer_ != nullptr) {
    dots_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, PageDots::width,
                              PageDots::height);
  }
  // `dots_` is still null whether the renderer or the texture could not be made, so one check
  // covers both.
  if (dots_ == nullptr) {
    // Copied before the clean-up, whose own SDL calls could replace the message.
    const std::string error = SDL_GetError();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowUnavailable("cannot draw in the window: " + error);
  }
  SDL_SetTextureScaleMode(dots_, SDL_ScaleModeNearest);
}

WindowPicture::~WindowPicture() {
  // Null until the first show(), which makes it. The textures go before the renderer they belong
  // to.
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  SDL_DestroyTexture(dots_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowPicture::show(std::span<const dots::Rgba> dots, DotRect changed) {
  if (changed.empty() && !damaged_) return;
  // A new `scaled_` holds nothing yet, so the whole page is taken whatever the caller said had
  // changed. The flag is cleared after fitToOutput(), so that if that throws, the next call tries
  // again.
  if (damaged_) {
    fitToOutput();
    changed = DotRect{0, 0, PageDots::width, PageDots::height};
    damaged_ = false;
  }
  const SDL_Rect area = sdlRect(changed);
  // `dots` must hold the whole page: the pointer goes to the first changed dot while the pitch
  // stays a full page row. A change at x 8, y 2 starts 2 * PageDots::width + 8 dots in.
  SDL_UpdateTexture(dots_, &area, dots.data() + changed.y * PageDots::width + changed.x,
                    PageDots::width * static_cast<int>(sizeof(dots::Rgba)));
  scaleUp(changed);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // SDL does not promise to keep the last frame after presenting, so the window is cleared and
  // drawn whole each time, however small the change; the clear also blackens the borders.
  SDL_RenderClear(renderer_);
  const SDL_Rect picture = sdlRect(picture_);
  SDL_RenderCopy(renderer_, scaled_, nullptr, &picture);
  SDL_RenderPresent(renderer_);
}

void WindowPicture::texturesLost() {
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  // Null makes fitToOutput() build it anew even when the scales have not changed.
  scaled_ = nullptr;
  SDL_DestroyTexture(dots_);
  dots_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, PageDots::width,
                            PageDots::height);
  if (dots_ == nullptr) unavailable("cannot draw in the window");
  SDL_SetTextureScaleMode(dots_, SDL_ScaleModeNearest);
  damaged_ = true;
}

void WindowPicture::fitToOutput() {
  int width = 0;
  int height = 0;
  // Asked of the renderer, since on a high-DPI display the output has more pixels than the
  // window's size says.
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  picture_ = dots::fitPicture(width, height);
  // Rounded up, so that the smooth step to the window never enlarges: a picture 2.25 times the
  // page's width gets a scale of 3. At least 1, so that the texture has a size even when the
  // picture has none.
  const int scaleX = std::max(1, ceilingDivide(picture_.width, PageDots::width));
  const int scaleY = std::max(1, ceilingDivide(picture_.height, PageDots::height));
  // The texture's size depends on the two scales alone; a resize that keeps both only moves
  // `picture_`.
  if (scaled_ != nullptr && scaleX == scaleX_ && scaleY == scaleY_) return;
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  const Uint32 format =
      info.num_texture_formats > 0 ? info.texture_formats[0] : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
  scaled_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, PageDots::width * scaleX,
                              PageDots::height * scaleY);
  if (scaled_ == nullptr) unavailable("cannot draw in the window");
  SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  scaleX_ = scaleX;
  scaleY_ = scaleY;
}

void WindowPicture::scaleUp(DotRect area) {
  SDL_SetRenderTarget(renderer_, scaled_);
  const SDL_Rect from = sdlRect(area);
  // With scales 2 and 3, an area at x 10, y 4, 5 wide and 1 tall, lands at x 20, y 12, 10 wide and
  // 3 tall.
  const SDL_Rect to{area.x * scaleX_, area.y * scaleY_, area.width * scaleX_, area.height * scaleY_};
  SDL_RenderCopy(renderer_, dots_, &from, &to);
  // Back to the window, or show() would clear and draw into `scaled_` itself.
  SDL_SetRenderTarget(renderer_, nullptr);
}

}  // namespace cavedart::platform::window
