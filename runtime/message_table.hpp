#pragma once

#include <cstdint>
#include <string_view>

namespace cavedart {

// Every text that the program's ends, its reports and the line input write.
class MessageTable {
 public:
  // Exact lookup by key; class 0 is looked up in class 10h; a missing key gives "Unprintable error".
  static std::string_view text(std::uint16_t key);
};

}  // namespace cavedart
