/*
 * Turns the text of the address's fps parameter into a frame time, or into a message for the
 * player that quotes the refused text, shortened and with its control bytes spelled out.
 */
#include "hosts/web/page_options.hpp"

#include <cstdint>

namespace cavedart::platform::web {

std::string quotedValue(std::string_view value) {
  std::size_t end = value.size();
  if (end > longestQuotedValue) {
    // With a three-byte character at bytes 47 to 49, byte 48 is a continuation byte, so the cut
    // moves back to 47 and the whole character is dropped.
    end = longestQuotedValue;
    // Back to the first byte of a UTF-8 character, so the cut leaves no half of one.
    while (end > 0 && (static_cast<std::uint8_t>(value[end]) & 0xC0) == 0x80) --end;
  }
  std::string quoted;
  for (char c : value.substr(0, end)) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char hex[] = "0123456789ABCDEF";
      // A line feed, 0x0A, becomes %0A.
      quoted += {'%', hex[byte >> 4], hex[byte & 0xF]};
    } else {
      quoted += c;
    }
  }
  if (end < value.size()) quoted += "…";
  return quoted;
}

PageOptions parsePageOptions(const std::optional<std::string>& framesPerSecond) {
  PageOptions options;
  if (!framesPerSecond) return options;
  std::optional<Nanoseconds> frameTime = frameTimeOf(*framesPerSecond);
  if (!frameTime) {
    options.problem = "fps in the page's address takes a whole number from 1 to " +
                      std::to_string(maxFramesPerSecond) + ", not '" + quotedValue(*framesPerSecond) + "'";
    // The frame time stays at the default and `paceAsked` stays false.
    return options;
  }
  options.frameTime = *frameTime;
  options.paceAsked = true;
  return options;
}

}  // namespace cavedart::platform::web
