#include "runtime/floating_point_faults.hpp"

#include <cfenv>

#include "runtime/program_end.hpp"

namespace cavedart {

void clearFloatingPointFaults() {
  std::feclearexcept(FE_ALL_EXCEPT);
}

void reportFloatingPointFaults(const std::source_location& where) {
  // A division by zero comes first: the infinity it yields is what makes later operations invalid.
  if (std::fetestexcept(FE_DIVBYZERO)) raiseError(error::divisionByZero, where);
  if (std::fetestexcept(FE_INVALID | FE_OVERFLOW)) raiseError(error::overflow, where);
}

}  // namespace cavedart
