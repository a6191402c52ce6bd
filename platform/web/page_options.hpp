#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host_frame/frame_pace.hpp"

namespace cavedart::platform::web {

// What the page's address asks of the game: `?fps=N`.
struct PageOptions {
  double frame_ms = 1000.0 / defaultFramesPerSecond;
  std::string problem;  // empty, or what is wrong with the address, for the player
};

PageOptions parsePageOptions(const std::optional<std::string>& framesPerSecond);

}  // namespace cavedart::platform::web
