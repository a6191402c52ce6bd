#include "hosts/window/x11/x_protocol_errors.hpp"

#include <SDL_syswm.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/window/x11/last_words.hpp"

namespace cavedart::platform::window {
namespace {

// Xlib's functions, reached in the copy of Xlib that SDL loads, so that the program needs no X
// library of its own; its header gives their types alone.
using SetErrorHandler = decltype(&XSetErrorHandler);
using GetErrorText = decltype(&XGetErrorText);

GetErrorText getErrorText = nullptr;
// The window SDL has destroyed, or None; read by whichever thread Xlib reports an error on.
std::atomic<unsigned long> goneWindow{None};

int onProtocolError(Display* display, XErrorEvent* event) {
  const XProtocolError error{event->error_code, event->request_code, event->resourceid};
  const unsigned long gone = goneWindow.load();
  if (isLateWakeUp(error, gone == None ? std::nullopt : std::optional<unsigned long>(gone))) return 0;
  char text[256] = "unknown error";
  if (getErrorText != nullptr) getErrorText(display, event->error_code, text, sizeof text);
  char where[96];
  std::snprintf(where, sizeof where, " (request %d.%d, resource 0x%lx)\n", event->request_code,
                event->minor_code, event->resourceid);
  const std::string message = std::string("cavedart: X protocol error: ") + text + where;
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, message.data(), message.size());
  // Within Xlib, which holds its lock on the connection: nothing more runs that could reach it.
  sayLastWords(EXIT_FAILURE);
  _exit(EXIT_FAILURE);
}

SetErrorHandler setErrorHandler(void* xlib) {
  return reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
}

}  // namespace

bool isLateWakeUp(const XProtocolError& error, std::optional<unsigned long> gone) {
  return error.errorCode == BadWindow && error.requestCode == X_SendEvent && gone && error.resource == *gone;
}

XProtocolErrors::XProtocolErrors() : xlib_(dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
  if (xlib_ == nullptr) return;
  getErrorText = reinterpret_cast<GetErrorText>(dlsym(xlib_, "XGetErrorText"));
  goneWindow = None;
  if (SetErrorHandler set = setErrorHandler(xlib_)) set(&onProtocolError);
}

XProtocolErrors::~XProtocolErrors() {
  if (xlib_ == nullptr) return;
  // Xlib's own again, for whatever opens a connection later (a message box).
  if (SetErrorHandler set = setErrorHandler(xlib_)) set(nullptr);
  dlclose(xlib_);
}

void XProtocolErrors::windowGoing(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    goneWindow = info.info.x11.window;
  }
}

}  // namespace cavedart::platform::window
