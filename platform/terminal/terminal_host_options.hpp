#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cavedart::platform::terminal {

inline constexpr int maxFramesPerSecond = 1000;
// The pace of the PC timer, 18.2 ticks a second, in whole frames.
inline constexpr int defaultFramesPerSecond = 18;

// What the command line asks of the host.
struct HostOptions {
  enum class Action { play, help, version, usageError };
  // Where to play: automatic is the terminal when there is one, else a window where there is a display.
  enum class Host { automatic, terminal, window };
  Action action = Action::play;
  Host host = Host::automatic;
  int frame_ms = 1000 / defaultFramesPerSecond;  // the pace
  bool fullscreen = false;                       // the window starts full screen
  std::string fontPath;                          // the window's font; empty for the default
  std::string problem;                           // for a usage error: what was wrong
};

// The options without the program's name.
HostOptions parseHostOptions(std::span<const std::string_view> arguments);

// For --help, on standard output.
std::string helpText();
// After a usage error, on standard error.
std::string usageText();

}  // namespace cavedart::platform::terminal
