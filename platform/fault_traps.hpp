#pragma once

#include <cstdint>

namespace cavedart::platform {

enum class Fault {
  integerDivide,  // division by zero or a quotient out of range
  integerOverflow,
  floatingDivide,
  floatingOverflow,
  floatingInvalid,
};

// Does not return: it ends the program with the run-time error for the fault. `address` identifies the
// faulting instruction within the program.
using FaultHandler = void (*)(Fault fault, std::uint32_t address);

class FaultTraps {
 public:
  virtual ~FaultTraps() = default;
  virtual void takeOver(FaultHandler handler) = 0;
  virtual void giveBack() = 0;
};

}  // namespace cavedart::platform
