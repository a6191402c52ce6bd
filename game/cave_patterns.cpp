/*
 * Steps through the pattern table, staying at its end until rewound, and turns characters into
 * codes.
 */
#include "game/cave_patterns.hpp"

#include "runtime/program_end.hpp"

namespace cavedart {

std::string_view PatternReader::read(const std::source_location& where) {
  if (next_ == cavePatterns.size()) raiseError(error::outOfData, where);
  return cavePatterns[next_++];
}

std::int16_t characterCode(std::string_view text, const std::source_location& where) {
  if (text.empty()) raiseError(error::illegalFunctionCall, where);
  // Through unsigned char, 0xB2 becomes 178 even where char is signed.
  return static_cast<unsigned char>(text.front());
}

}  // namespace cavedart
