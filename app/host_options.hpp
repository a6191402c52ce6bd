#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame_handling/frame_pace.hpp"

namespace cavedart::app {

// Where the game is shown: its own window, the terminal it runs in, or the window where there is no
// terminal but a display.
enum class HostChoice { automatic, window, terminal };

// What the command line asks of the host.
struct HostOptions {
  enum class Action { play, help, version, usageError };
  Action action = Action::play;
  platform::Nanoseconds frameTime = platform::frameTimeAt(platform::defaultFramesPerSecond);  // the pace
  HostChoice host = HostChoice::automatic;
  bool fullscreen = false;
  std::string fontPath;            // the window's font; empty: the default
  std::optional<int> cellColumns;  // terminal columns a cell takes; none: as many as the terminal holds
  bool paceAsked = false;          // --fps was given, which a replay keeps to instead of its own pace
  std::string recordPath;          // the file to record the game into; empty: none
  std::string replayPath;          // the recording to replay; empty: none
  bool replayLongest = false;      // the longest flight kept is replayed
  bool quiet = false;              // no beep sounds
  bool pauseWhenAway = true;       // the game pauses when its window or terminal loses the focus
  std::string problem;             // for a usage error: what was wrong
};

// The options without the program's name, as GNU programs take them: long options may be abbreviated
// where that is unique, a value follows an equals sign or comes as the next word, and "--" ends them.
HostOptions parseHostOptions(std::span<const std::string_view> arguments);

// For --help, on standard output; it starts with the line usageText() starts with.
std::string helpText();
// After a usage error, on standard error.
std::string usageText();

}  // namespace cavedart::app
