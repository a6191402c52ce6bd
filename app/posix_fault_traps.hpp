#pragma once

#include <csignal>

#include "platform/fault_traps.hpp"

namespace cavedart::platform {

// The arithmetic faults of the processor (SIGFPE) handed to the program's fault handler, which throws
// out of the signal handler: the program is built with -fnon-call-exceptions so that this unwinds.
class PosixFaultTraps final : public FaultTraps {
 public:
  PosixFaultTraps() = default;
  ~PosixFaultTraps() override;
  PosixFaultTraps(const PosixFaultTraps&) = delete;
  PosixFaultTraps& operator=(const PosixFaultTraps&) = delete;

  void takeOver(FaultHandler handler) override;
  void giveBack() override;

 private:
  bool taken_ = false;
  struct sigaction previous_ {};
};

}  // namespace cavedart::platform
