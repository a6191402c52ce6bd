#pragma once

#include <source_location>

namespace cavedart {

// Forgets earlier floating-point faults, before an expression whose own faults are to be reported.
void clearFloatingPointFaults();

// Ends the program with the run-time error of a fault since the last clear: division by zero 11, an
// invalid operation or an overflow 6. Underflow and inexact results pass, and the result is used.
void reportFloatingPointFaults(const std::source_location& where = std::source_location::current());

}  // namespace cavedart
