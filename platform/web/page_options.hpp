#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cavedart::platform::web {

inline constexpr int maxFramesPerSecond = 1000;
// The pace of the PC timer, 18.2 ticks a second, in whole frames, as in the other hosts.
inline constexpr int defaultFramesPerSecond = 18;

// What the page's address asks of the game: `?fps=N`.
struct PageOptions {
  double frame_ms = 1000.0 / defaultFramesPerSecond;
  std::string problem;  // empty, or what is wrong with the address, for the player
};

PageOptions parsePageOptions(const std::optional<std::string>& framesPerSecond);

}  // namespace cavedart::platform::web
