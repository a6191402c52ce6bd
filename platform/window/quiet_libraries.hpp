#pragma once

#include <optional>
#include <string_view>

// What the libraries under SDL would print on standard error by themselves is avoided or silenced, so
// that the program's standard error carries only its own words.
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

// The ALSA library loaded, for as long as this lives, with its error printer silenced: SDL reaches the
// same copy when it looks for a sound device, and a machine without a sound card prints nothing of it.
class QuietSoundLibrary {
 public:
  QuietSoundLibrary();
  ~QuietSoundLibrary();
  QuietSoundLibrary(const QuietSoundLibrary&) = delete;
  QuietSoundLibrary& operator=(const QuietSoundLibrary&) = delete;

 private:
  void* library_ = nullptr;  // none where ALSA is not installed: SDL cannot use it either
};

}  // namespace cavedart::platform::window
