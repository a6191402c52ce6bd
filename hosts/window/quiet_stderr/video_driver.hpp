#pragma once

#include <optional>
#include <string_view>

// The display library SDL would load is chosen so that it has nothing to print on standard error.
namespace cavedart::platform::window {

struct WaylandEnvironment {
  std::string_view display;           // WAYLAND_DISPLAY
  std::string_view socket;            // WAYLAND_SOCKET
  std::string_view runtimeDirectory;  // XDG_RUNTIME_DIR
};

// The video driver to ask SDL for; none leaves the choice to SDL. The Wayland library complains on
// standard error when it has no runtime directory to look for its compositor in, so a compositor is
// looked for only where one is named and can be found; else X is the only display there can be.
std::optional<std::string_view> videoDriverFor(const WaylandEnvironment& environment);

}  // namespace cavedart::platform::window
