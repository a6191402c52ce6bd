#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cavedart::platform::terminal {

inline constexpr int maxFramesPerSecond = 1000;
// The pace of the PC timer, 18.2 ticks a second, in whole frames.
inline constexpr int defaultFramesPerSecond = 18;

// What the command line asks of the terminal host.
struct HostOptions {
  enum class Action { play, help, version, usageError };
  Action action = Action::play;
  std::int64_t frame_ns = 1'000'000'000 / defaultFramesPerSecond;  // the pace
  std::string problem;                                             // for a usage error: what was wrong
};

// The options without the program's name.
HostOptions parseHostOptions(std::span<const std::string_view> arguments);

// For --help, on standard output.
std::string helpText();
// After a usage error, on standard error.
std::string usageText();

}  // namespace cavedart::platform::terminal
