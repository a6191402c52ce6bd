#include "app/posix_fault_traps.hpp"

#include <dlfcn.h>

#include <cstdint>
#include <optional>

namespace cavedart::platform {
namespace {

// A signal handler can reach nothing else: the one handler and the disposition it replaced.
FaultHandler activeHandler = nullptr;
struct sigaction replacedAction {};

std::optional<Fault> faultOf(int code) {
  switch (code) {
    case FPE_INTDIV:
      return Fault::integerDivide;
    case FPE_INTOVF:
      return Fault::integerOverflow;
    case FPE_FLTDIV:
      return Fault::floatingDivide;
    case FPE_FLTOVF:
      return Fault::floatingOverflow;
    case FPE_FLTINV:
      return Fault::floatingInvalid;
    default:
      return std::nullopt;
  }
}

// The instruction's offset in the object it belongs to, which stays the same from run to run of a build.
std::uint32_t addressOf(void* instruction) {
  Dl_info info{};
  auto address = reinterpret_cast<std::uintptr_t>(instruction);
  if (dladdr(instruction, &info) != 0 && info.dli_fbase != nullptr) {
    address -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  return static_cast<std::uint32_t>(address);
}

void onArithmeticFault(int signal, siginfo_t* info, void*) {
  std::optional<Fault> fault = faultOf(info->si_code);
  if (!fault || activeHandler == nullptr) {
    // Sent from outside, or not a fault we serve: whatever handled it before does.
    sigaction(signal, &replacedAction, nullptr);
    raise(signal);
    return;
  }
  // The handler throws, so the signal must not stay blocked behind us.
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  activeHandler(*fault, addressOf(info->si_addr));
}

}  // namespace

PosixFaultTraps::~PosixFaultTraps() {
  giveBack();
}

void PosixFaultTraps::takeOver(FaultHandler handler) {
  if (taken_) giveBack();
  struct sigaction action {};
  action.sa_sigaction = &onArithmeticFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  activeHandler = handler;
  sigaction(SIGFPE, &action, &previous_);
  replacedAction = previous_;
  taken_ = true;
}

void PosixFaultTraps::giveBack() {
  if (!taken_) return;
  sigaction(SIGFPE, &previous_, nullptr);
  activeHandler = nullptr;
  taken_ = false;
}

}  // namespace cavedart::platform
