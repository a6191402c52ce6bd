#pragma once

#include <cstdint>
#include <string>

namespace cavedart::testing {

// A cave character as a letter for pictures: 'E' the edge 0xF7, 'R' rock (0xB2 or '*'), '.' a space,
// '?' anything else.
inline char kindOf(std::int16_t code) {
  switch (code) {
    case 0xF7:
      return 'E';
    case 0xB2:
    case '*':
      return 'R';
    case ' ':
      return '.';
    default:
      return '?';
  }
}

// The kinds of a whole 40-row cave column whose ceiling and floor are `depth` rows thick.
inline std::string expectedColumnKinds(int depth) {
  std::string kinds(40, '.');
  for (int row = 1; row <= 40; ++row) {
    const int fromEdge = row <= 20 ? row : 41 - row;
    if (fromEdge < depth) kinds[row - 1] = 'R';
    if (fromEdge == depth) kinds[row - 1] = 'E';
  }
  return kinds;
}

}  // namespace cavedart::testing
