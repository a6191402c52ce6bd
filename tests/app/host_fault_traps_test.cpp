/*
 * Checks that a processor fault in a division reaches the handler given to PosixFaultTraps, and
 * that the earlier handling of SIGFPE returns afterwards. The first tests install throwTrapped,
 * which turns the fault into a C++ exception that faultOfDivision catches and returns. The last
 * one runs a whole program on a scripted platform and reads the report it prints.
 */
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <string>

#include "app/posix_fault_traps.hpp"
#include "console/machine.hpp"
#include "hosts/scripted/scripted_platform.hpp"

namespace cavedart::platform {
namespace {

struct Trapped {
  Fault fault;
  std::uint32_t address;
};

void throwTrapped(Fault fault, std::uint32_t address) {
  throw Trapped{fault, address};
}

// A real division instruction; the sanitizer's own check would report it before the processor does.
__attribute__((noinline, no_sanitize("integer-divide-by-zero", "signed-integer-overflow"))) int divide(
    int dividend, int divisor) {
  // Kept out of line, so every test faults at this one instruction, whatever its operands.
  return dividend / divisor;
}

Trapped faultOfDivision(int dividend, int divisor) {
  // Volatile, so that the compiler can neither work the division out beforehand nor drop it
  // because its result goes unused.
  volatile int volatileDivisor = divisor;
  volatile int quotient = 0;
  try {
    quotient = divide(dividend, volatileDivisor);
  } catch (const Trapped& trapped) {
    return trapped;
  }
  ADD_FAILURE() << "the division did not fault but gave " << quotient;
  // Reached only without a fault; the failure is already recorded, and the caller still gets a
  // value to compare.
  return {};
}

TEST(PosixFaultTraps, DivisionFaultsBecomeTheIntegerDivideFault) {
  PosixFaultTraps traps;
  traps.takeOver(&throwTrapped);
  struct Case {
    const char* name;
    int dividend;
    int divisor;
  };
  // INT_MIN / -1 would be 2147483648, one more than an int holds; x86 raises the same fault for it
  // as for a zero divisor.
  for (const Case& c : {Case{"by zero", 7, 0}, Case{"quotient out of range", INT_MIN, -1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(faultOfDivision(c.dividend, c.divisor).fault, Fault::integerDivide);
  }
}

TEST(PosixFaultTraps, TheAddressIsTheSameForTheSameInstructionAndSmall) {
  PosixFaultTraps traps;
  traps.takeOver(&throwTrapped);
  // A second fault right after the first also shows that the signal was not left blocked.
  std::uint32_t first = faultOfDivision(1, 0).address;
  std::uint32_t second = faultOfDivision(2, 0).address;
  EXPECT_EQ(first, second);
  EXPECT_NE(first, 0u);
  // 64u << 20 is 67108864, or 64 MiB.
  EXPECT_LT(first, 64u << 20) << "an offset within the executable, not an absolute address";
}

TEST(PosixFaultTraps, GiveBackPutsThePreviousDispositionBack) {
  struct sigaction before {};
  // With a null new action, sigaction only reads the current one.
  sigaction(SIGFPE, nullptr, &before);
  {
    PosixFaultTraps traps;
    traps.takeOver(&throwTrapped);
    struct sigaction during {};
    sigaction(SIGFPE, nullptr, &during);
    EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
    traps.giveBack();
    struct sigaction after {};
    sigaction(SIGFPE, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    // the C library adds a flag of its own to every disposition it sets, so compare the one that matters
    EXPECT_EQ(after.sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);
    // Taken over again after giving back, so that the destructor at the end of this block has
    // something to undo.
    traps.takeOver(&throwTrapped);
  }
  struct sigaction afterDestruction {};
  sigaction(SIGFPE, nullptr, &afterDestruction);
  EXPECT_EQ(afterDestruction.sa_sigaction, before.sa_sigaction) << "the destructor gives back too";
}

TEST(PosixFaultTraps, ADivisionByZeroInTheProgramEndsItWithTheReport) {
  struct sigaction before {};
  sigaction(SIGFPE, nullptr, &before);
  ScriptedPlatform host;
  host.streams.redirectOutput();
  PosixFaultTraps traps;
  std::string textAfterTheFault;
  // traps outlives this call, so the check of SIGFPE at the end sees what runProgram gave back,
  // not the work of the destructor.
  const int status = runProgram(Platform{host.display, host.keyboard, host.streams, traps}, [&](Machine&) {
    volatile int zero = 0;
    // The division faults before the assignment, so the text stays empty unless the program goes
    // on.
    textAfterTheFault = "the program went on with " + std::to_string(divide(1, zero));
  });
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(textAfterTheFault.empty());
  const std::string& report = host.streams.output();
  EXPECT_TRUE(report.starts_with("\r\nDivision by zero in module CAVEDART at address ")) << report;
  EXPECT_TRUE(report.ends_with("\r\n")) << report;
  struct sigaction after {};
  sigaction(SIGFPE, nullptr, &after);
  EXPECT_EQ(after.sa_sigaction, before.sa_sigaction) << "the end of the program gives the trap back";
}

}  // namespace
}  // namespace cavedart::platform
