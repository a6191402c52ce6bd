#include "hosts/window/quiet_stderr/video_driver.hpp"

namespace cavedart::platform::window {

std::optional<std::string_view> videoDriverFor(const WaylandEnvironment& environment) {
  if (!environment.socket.empty()) return std::nullopt;
  if (!environment.display.empty() &&
      (environment.display.starts_with('/') || environment.runtimeDirectory.starts_with('/'))) {
    return std::nullopt;
  }
  // Else X, and where X fails, SDL's driver that shows nothing, which the window takes for no display.
  return "x11,offscreen";
}

}  // namespace cavedart::platform::window
