// X protocol errors met by the window host, in a process of their own on a virtual display: SDL's
// video hands them on to the handler it found as it started, and puts that back to close its
// connections, which is when a wake-up sent to the window just before it went is refused.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

#include "hosts/window/window_host.hpp"
#include "hosts/window/x11/x_protocol_errors.hpp"
#include "tests/e2e/x_display.hpp"

// Last, as Xlib's macros would take names in the headers above
#include <SDL_syswm.h>

namespace cavedart::e2e {
namespace {

enum class Addressee { windowGone, windowNeverMade };

bool isTopWindow(Display* x, Window window) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) return false;
  for (unsigned i = 0; i < count; ++i) found = found || children[i] == window;
  XFree(children);
  return found;
}
enum class ReadWhile { sdlRuns, sdlHasClosed };

// As SDL's second connection does, a message to the window after it has gone, over a connection of
// this process's own; the server's refusal is read when asked. Ends the process with 0 when the
// refusal passed.
[[noreturn]] void messageAfterTheWindowGoes(Addressee addressee, ReadWhile readWhile) {
  {
    platform::window::SdlLibrary sdl;
    platform::window::XProtocolErrors errors;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::exit(10);
    SDL_Window* window = SDL_CreateWindow("cavedart", 0, 0, 64, 64, 0);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) std::exit(11);
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr) std::exit(12);
    const Window to = addressee == Addressee::windowGone ? info.info.x11.window : XAllocID(other);
    errors.windowGoing(window);
    SDL_DestroyWindow(window);
    // The message must reach the server after the window has gone there.
    for (int tries = 0; isTopWindow(other, to); ++tries) {
      if (tries == 5000) std::exit(13);
      usleep(1000);
    }
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = to;
    message.xclient.format = 8;
    XSendEvent(other, to, False, NoEventMask, &message);
    if (readWhile == ReadWhile::sdlRuns) XSync(other, False);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    XSync(other, False);
    XCloseDisplay(other);
  }
  std::exit(0);
}

TEST(WindowXErrors, OnlyAWakeUpOfTheWindowGoneIsPassedOverAndAnyOtherEndsTheGameInItsOwnWords) {
  VirtualDisplay display(640, 480);
  ASSERT_FALSE(display.name().empty()) << "no virtual display";
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct Case {
    const char* name;
    Addressee addressee;
    ReadWhile readWhile;
    int status;
    const char* error;  // what standard error matches
  };
  const Case cases[] = {
      {"the window gone, refused as SDL closes", Addressee::windowGone, ReadWhile::sdlHasClosed, 0, "^$"},
      {"the window gone, refused while SDL runs", Addressee::windowGone, ReadWhile::sdlRuns, 0, "^$"},
      {"a window never made", Addressee::windowNeverMade, ReadWhile::sdlHasClosed, 1,
       "^cavedart: X protocol error: BadWindow \\(invalid Window parameter\\) \\(request 25\\.0, "
       "resource 0x[0-9a-f]+\\)\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(messageAfterTheWindowGoes(c.addressee, c.readWhile), testing::ExitedWithCode(c.status),
                c.error);
  }
}

}  // namespace
}  // namespace cavedart::e2e
