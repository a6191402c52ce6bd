#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "frame_handling/frame_pace.hpp"

namespace cavedart::platform::web {

// A refusal quotes at most this many bytes of the value, then "…", so that a long address cannot flood
// the page's message.
inline constexpr std::size_t longestQuotedValue = 48;

// What the page's address asks of the game: `?fps=N`.
struct PageOptions {
  Nanoseconds frameTime = frameTimeAt(defaultFramesPerSecond);  // the pace, as the command line's
  bool paceAsked = false;  // the address gave it, which a replay keeps to instead of its own pace
  std::string problem;     // empty, or what is wrong with the address, for the player
};

// `framesPerSecond` is the parameter's whole value as the address decodes it, NUL bytes and all.
PageOptions parsePageOptions(const std::optional<std::string>& framesPerSecond);

// The value as a refusal shows it: control bytes as the address writes them (%00), cut after
// longestQuotedValue bytes, never inside a character, with "…".
std::string quotedValue(std::string_view value);

}  // namespace cavedart::platform::web
