#include "pc_text/code_page_437.hpp"

#include <algorithm>

namespace cavedart::platform {
namespace {

struct Reverse {
  char32_t codePoint;
  std::uint8_t code;
};

// Sorted by code point for a binary search; code 0 is left out, its glyph is the space's.
constexpr std::array<Reverse, 255> makeReverse() {
  std::array<Reverse, 255> table{};
  for (int code = 1; code < 256; ++code) {
    table[code - 1] = Reverse{codePage437[code], static_cast<std::uint8_t>(code)};
  }
  std::sort(table.begin(), table.end(),
            [](const Reverse& a, const Reverse& b) { return a.codePoint < b.codePoint; });
  return table;
}

constexpr std::array<Reverse, 255> reverse = makeReverse();

}  // namespace

std::optional<std::uint8_t> codePage437Of(char32_t codePoint) {
  auto found =
      std::lower_bound(reverse.begin(), reverse.end(), codePoint,
                       [](const Reverse& entry, char32_t wanted) { return entry.codePoint < wanted; });
  if (found == reverse.end() || found->codePoint != codePoint) return std::nullopt;
  return found->code;
}

}  // namespace cavedart::platform
