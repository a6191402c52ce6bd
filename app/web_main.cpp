#include <emscripten.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "platform/dots/font.hpp"
#include "platform/web/page_bridge.hpp"
#include "platform/web/page_options.hpp"
#include "platform/web/web_fault_traps.hpp"
#include "platform/web/web_host.hpp"

namespace {

using namespace cavedart::platform;
using namespace cavedart::platform::web;

int play(const PageOptions& options, const dots::Font& font) {
  WebHost host(font, options.frame_ms);
  WebFaultTraps traps;
  return cavedart::runProgram(host.platform(traps), &cavedart::flightLoop);
}

}  // namespace

// The page's key handlers call these, with the host the page was given.
extern "C" {

EMSCRIPTEN_KEEPALIVE void cavedart_key(WebHost* host, const char* code, int action, int text) {
  host->keyEvent(code, static_cast<KeyAction>(action), static_cast<char32_t>(text));
}

// What one finger or the mouse holds on the page's buttons now: a bit per Control, in its order.
EMSCRIPTEN_KEEPALIVE void cavedart_hold(WebHost* host, int pointer, int controls) {
  host->holdControls(ControlSource{ControlSource::Kind::pointer, pointer},
                     ControlSet(static_cast<unsigned long>(controls)));
}

EMSCRIPTEN_KEEPALIVE void cavedart_type_control(WebHost* host, int control) {
  host->typeControl(static_cast<Control>(control));
}

EMSCRIPTEN_KEEPALIVE void cavedart_pad(WebHost* host, int pad, int buttons, double stickX, double stickY) {
  host->padReading(pad, static_cast<std::uint32_t>(buttons), stickX, stickY);
}

EMSCRIPTEN_KEEPALIVE void cavedart_type(WebHost* host, int character) {
  host->typeCharacter(static_cast<char32_t>(character));
}

EMSCRIPTEN_KEEPALIVE void cavedart_focus_lost(WebHost* host) {
  host->focusLost();
}

EMSCRIPTEN_KEEPALIVE void cavedart_locks(WebHost* host, int capsLock, int numLock) {
  host->setLocks(capsLock != 0, numLock != 0);
}

}  // extern "C"

int main() {
  PageOptions options = parsePageOptions(framesPerSecondParameter());
  if (!options.problem.empty()) {
    reportFailure(options.problem.c_str());
    return 2;
  }
  try {
    dots::Font font = dots::parsePsf(fontFileBytes());
    int status = play(options, font);
    reportEnd(status);
    return status;
  } catch (const dots::FontError& error) {
    reportFailure(("the page's font file cannot be used: " + std::string(error.what())).c_str());
    return 2;
  } catch (const std::exception& failure) {
    reportFailure(("internal error: " + std::string(failure.what())).c_str());
    return EXIT_FAILURE;
  }
}
