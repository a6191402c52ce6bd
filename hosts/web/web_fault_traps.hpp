#pragma once

#include "platform/fault_traps.hpp"

namespace cavedart::platform::web {

// WebAssembly has no fault a program can take over: an integer division by zero is a trap that stops
// the module, which the page reports, and floating-point arithmetic never traps. So there is nothing
// to take over or give back; the numeric checks of the run-time still report their errors.
class WebFaultTraps final : public FaultTraps {
 public:
  void takeOver(FaultHandler) override {}
  void giveBack() override {}
};

}  // namespace cavedart::platform::web
