#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string_view>

namespace cavedart {

// Pattern m: m - 1 spaces, the edge 0xF7, then 20 - m rock characters (0xB2 or '*').
inline constexpr std::array<std::string_view, 20> cavePatterns = {
    "\xF7\xB2\xB2*\xB2\xB2\xB2*\xB2*\xB2\xB2*\xB2*\xB2\xB2\xB2*\xB2",
    " \xF7\xB2\xB2\xB2\xB2*\xB2\xB2\xB2\xB2\xB2\xB2*\xB2\xB2*\xB2\xB2*",
    "  \xF7\xB2*\xB2\xB2\xB2*\xB2*\xB2\xB2\xB2\xB2*\xB2\xB2*\xB2",
    "   \xF7\xB2\xB2\xB2*\xB2\xB2\xB2*\xB2*\xB2\xB2*\xB2\xB2*",
    "    \xF7\xB2\xB2\xB2\xB2*\xB2\xB2\xB2\xB2*\xB2\xB2**\xB2",
    "     \xF7\xB2\xB2*\xB2\xB2*\xB2\xB2\xB2\xB2*\xB2\xB2*",
    "      \xF7\xB2\xB2\xB2\xB2\xB2*\xB2\xB2\xB2\xB2\xB2*\xB2",
    "       \xF7\xB2*\xB2\xB2\xB2\xB2\xB2*\xB2\xB2\xB2*",
    "        \xF7\xB2\xB2\xB2*\xB2\xB2\xB2\xB2*\xB2\xB2",
    "         \xF7\xB2\xB2\xB2\xB2\xB2*\xB2\xB2*\xB2",
    "          \xF7\xB2\xB2*\xB2\xB2\xB2*\xB2*",
    "           \xF7\xB2\xB2\xB2\xB2*\xB2\xB2\xB2",
    "            \xF7\xB2*\xB2\xB2\xB2*\xB2",
    "             \xF7\xB2\xB2\xB2*\xB2\xB2",
    "              \xF7\xB2\xB2\xB2\xB2*",
    "               \xF7\xB2\xB2*\xB2",
    "                \xF7\xB2\xB2\xB2",
    "                 \xF7\xB2*",
    "                  \xF7\xB2",
    "                   \xF7",
};
static_assert([] {
  for (std::string_view pattern : cavePatterns) {
    if (pattern.size() != 20) return false;
  }
  return true;
}());

// Reads the patterns in order; past the last one without a rewind is error 4, "Out of DATA".
class PatternReader {
 public:
  std::string_view read(const std::source_location& where = std::source_location::current());
  void rewind() { next_ = 0; }

 private:
  std::size_t next_ = 0;
};

// The code of the first character of `text`; error 5 for an empty string.
std::int16_t characterCode(std::string_view text,
                           const std::source_location& where = std::source_location::current());

}  // namespace cavedart
