#include "hosts/window/message_box.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

// SDL's message box sets no WM_CLASS, by which a desktop ties a window to its program's launcher and
// icon. Xlib's XMapRaised, which shows the box, is taken over here: a window with no class gets the
// game's before it is shown. SDL calls Xlib through its own link to it, which reaches the program's
// definition first; Xlib's own is the next one, and its other functions are reached where SDL loaded
// them, so that the program needs no X library of its own.
extern "C" int XMapRaised(Display* display, Window window) {
  static const auto mapRaised = reinterpret_cast<decltype(&XMapRaised)>(dlsym(RTLD_NEXT, "XMapRaised"));
  static const auto getClassHint =
      reinterpret_cast<decltype(&XGetClassHint)>(dlsym(RTLD_DEFAULT, "XGetClassHint"));
  static const auto setClassHint =
      reinterpret_cast<decltype(&XSetClassHint)>(dlsym(RTLD_DEFAULT, "XSetClassHint"));
  static const auto free = reinterpret_cast<decltype(&XFree)>(dlsym(RTLD_DEFAULT, "XFree"));
  if (mapRaised == nullptr) return 0;
  if (getClassHint != nullptr && setClassHint != nullptr && free != nullptr) {
    XClassHint hint{};
    if (getClassHint(display, window, &hint) != 0) {
      free(hint.res_name);
      free(hint.res_class);
    } else {
      char name[] = "cavedart";
      XClassHint game{name, name};
      setClassHint(display, window, &game);
    }
  }
  return mapRaised(display, window);
}

namespace cavedart::platform::window {

void showErrorBox(const std::string& title, const std::string& message) {
  // SDL opens the box on its own, without SDL_Init; a box that cannot be shown leaves the message to
  // standard error, which has it already.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

}  // namespace cavedart::platform::window
