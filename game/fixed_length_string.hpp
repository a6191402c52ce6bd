#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace cavedart {

// A string of exactly `Length` bytes: all 0 until first assigned; an assignment keeps the first
// `Length` bytes of the value and fills up with spaces.
template <std::size_t Length>
class FixedLengthString {
 public:
  FixedLengthString& operator=(std::string_view text) {
    assign(text, {});
    return *this;
  }

  // Assigns `head` followed by `tail`, without building the joined string first.
  void assign(std::string_view head, std::string_view tail) {
    head = head.substr(0, Length);
    tail = tail.substr(0, Length - head.size());
    auto end = std::copy(head.begin(), head.end(), bytes_.begin());
    end = std::copy(tail.begin(), tail.end(), end);
    std::fill(end, bytes_.end(), ' ');
  }

  // All `Length` bytes, trailing spaces included.
  std::string_view view() const { return {bytes_.data(), Length}; }

 private:
  std::array<char, Length> bytes_{};
};

}  // namespace cavedart
