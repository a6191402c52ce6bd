/*
 * Turns the page's fps text into a frame length in milliseconds; text it refuses leaves the
 * default pace in place beside a message.
 */
#include "platform/web/page_options.hpp"

#include <charconv>

namespace cavedart::platform::web {

PageOptions parsePageOptions(const std::optional<std::string>& framesPerSecond) {
  PageOptions options;
  if (!framesPerSecond) return options;
  const std::string& text = *framesPerSecond;
  int fps = 0;
  auto [stop, status] = std::from_chars(text.data(), text.data() + text.size(), fps);
  // from_chars stops at the first character it cannot use: "30x" gives 30, and only the check of
  // `stop` refuses it.
  if (status != std::errc{} || stop != text.data() + text.size() || fps < 1 || fps > maxFramesPerSecond) {
    options.problem = "fps in the page's address takes a whole number from 1 to " +
                      std::to_string(maxFramesPerSecond) + ", not '" + text + "'";
    return options;
  }
  options.frame_ms = 1000.0 / fps;
  return options;
}

}  // namespace cavedart::platform::web
