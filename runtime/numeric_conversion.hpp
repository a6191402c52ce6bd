#pragma once

#include <cstdint>
#include <limits>
#include <source_location>

namespace cavedart {

// An intermediate result inside an expression; stored values and constants stay single precision.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits >= 64, "intermediates need a 64-bit significand");

// Exact for every 16-bit integer.
constexpr Extended intToFloat(std::int16_t n) {
  return static_cast<Extended>(n);
}

// Toward minus infinity, for negative values too; no range limit.
Extended floorFloat(Extended x);

// Rounds to the nearest integer, a half to the even one; error 6 when the result lies outside
// -32768..32767 or x is not finite.
std::int16_t floatToInt(Extended x, const std::source_location& where = std::source_location::current());

}  // namespace cavedart
