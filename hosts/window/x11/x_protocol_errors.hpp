#pragma once

#include <SDL_video.h>

#include <optional>

namespace cavedart::platform::window {

// What Xlib reports of a request the X server refused: the error, the request and the resource named.
struct XProtocolError {
  int errorCode = 0;
  int requestCode = 0;
  unsigned long resource = 0;
};

// SDL wakes its own wait on the window's events with a message sent to the window over a second
// connection to the X server, also from the thread that waits, as each event comes in. One sent just
// before the window was destroyed can reach the server after the window has gone, on the other
// connection, and is refused as naming no window. Only that refusal is harmless: the same error for a
// window still open, or for any other request or resource, is a fault.
bool isLateWakeUp(const XProtocolError& error, std::optional<unsigned long> goneWindow);

// While it lives, an X protocol error ends the program at once with "cavedart: X protocol error: ..."
// and status 1, as a run-time error, where Xlib would end it with words of its own; a late wake-up of
// the window already gone passes. Made before SDL's video starts: SDL hands every error on to the
// handler it found there, and puts that back before it closes its connections, which is when a late
// wake-up's refusal is read.
class XProtocolErrors {
 public:
  // Without Xlib on the system there is no X server to hear from, and nothing to do.
  XProtocolErrors();
  ~XProtocolErrors();
  XProtocolErrors(const XProtocolErrors&) = delete;
  XProtocolErrors& operator=(const XProtocolErrors&) = delete;

  // Just before SDL destroys the window: from then on it is a window already gone.
  void windowGoing(SDL_Window* window);

 private:
  void* xlib_ = nullptr;
};

}  // namespace cavedart::platform::window
