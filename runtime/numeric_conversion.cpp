/*
 * Brings intermediates to whole numbers, either still in Extended or narrowed to 16 bits with a
 * range check.
 */
#include "runtime/numeric_conversion.hpp"

#include <cmath>

#include "runtime/program_end.hpp"

namespace cavedart {

Extended floorFloat(Extended x) {
  return std::floor(x);
}

std::int16_t floatToInt(Extended x, const std::source_location& where) {
  if (!std::isfinite(x)) raiseError(error::overflow, where);
  Extended whole = std::trunc(x);
  const Extended fraction = std::fabs(x - whole);  // exact: taking off the integer part loses no bits
  const bool wholeIsOdd = std::fmod(whole, 2.0L) != 0;
  // 2.5 stays at 2, 3.5 goes to 4 and -3.5 to -4.
  if (fraction > 0.5L || (fraction == 0.5L && wholeIsOdd)) whole += std::copysign(1.0L, x);
  // Tested after rounding: 32767.5 has become 32768 and fails, while -32768.5 stays at -32768 and
  // passes.
  if (whole < -32768.0L || whole > 32767.0L) raiseError(error::overflow, where);
  return static_cast<std::int16_t>(whole);
}

}  // namespace cavedart
