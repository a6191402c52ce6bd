#include "hosts/window/x11/lost_display.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "hosts/window/x11/last_words.hpp"

namespace cavedart::platform::window {
namespace {

// Xlib's own types, reached in the copy of Xlib that SDL has loaded, so that the program needs no
// X library of its own.
struct XDisplay;
using IoErrorHandler = int (*)(XDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using DisplayString = char* (*)(XDisplay*);

DisplayString displayString = nullptr;

// Xlib ends the program when this returns, so it never does.
[[noreturn]] int onLostDisplay(XDisplay* display) {
  std::string message = "cavedart: lost the display (X connection to ";
  const char* name = displayString != nullptr ? displayString(display) : nullptr;
  message += name != nullptr ? name : "the X server";
  message += " broken)\n";
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, message.data(), message.size());
  sayLastWords(lostDisplayStatus);
  // SDL's threads and Xlib's own state are past use: nothing more runs.
  _exit(lostDisplayStatus);
}

}  // namespace

void endOnLostDisplay() {
  if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  displayString = reinterpret_cast<DisplayString>(dlsym(xlib, "XDisplayString"));
  if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(&onLostDisplay);
  // SDL holds the library loaded for as long as its video runs.
  dlclose(xlib);
}

}  // namespace cavedart::platform::window
