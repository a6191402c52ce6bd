/*
 * Runs the program inside two guards, one for the floating-point environment and one for the fault
 * traps, and turns the ProgramEnd that stops it into output and an exit status. Errors, breaks,
 * faults and the normal end all arrive at the same catch. After it the ending text is written
 * first, then the prompt and the screen's restoration follow, and last the status is chosen. The
 * program is still alive during these steps, because they use its keyboard and screen.
 */
#include "runtime/start_program.hpp"

#include <cfenv>
#include <string_view>

#include "runtime/message_table.hpp"
#include "runtime/program_end.hpp"

namespace cavedart {
namespace {

constexpr std::uint16_t classOf(std::uint16_t key) {
  return key >> 8;
}

// The high byte of 0x9800 and 0x9802. It selects the short message and also skips the termination
// sequence.
constexpr std::uint16_t startupFailureClass = 0x98;

void writeText(platform::StandardStreams& streams, std::string_view text) {
  for (char c : text) streams.writeOutputByte(static_cast<std::uint8_t>(c));
}

void writeLineBreak(platform::StandardStreams& streams) {
  writeText(streams, "\r\n");
}

// High digit first, with leading zeros kept: 0x2A is written as 002A.
void writeHex4(platform::StandardStreams& streams, std::uint16_t value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    streams.writeOutputByte(static_cast<std::uint8_t>(digits[(value >> shift) & 0xF]));
  }
}

void writeReport(platform::StandardStreams& streams, const ProgramEnd& end) {
  writeLineBreak(streams);
  writeText(streams, MessageTable::text(end.errorCode));
  writeText(streams, MessageTable::text(messageKey::in));
  writeText(streams, MessageTable::text(messageKey::module));
  writeText(streams, "CAVEDART");
  writeText(streams, MessageTable::text(messageKey::atAddress));
  writeHex4(streams, end.address.segment);
  streams.writeOutputByte(':');
  writeHex4(streams, end.address.offset);
  writeLineBreak(streams);
}

// Round to nearest, ties to even, for the program's run; the caller's environment comes back after.
class FloatingPointTaken {
 public:
  // The environment is saved before anything changes, so the destructor restores the caller's
  // rounding mode and exception flags together.
  FloatingPointTaken() {
    std::fegetenv(&saved_);
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  ~FloatingPointTaken() { std::fesetenv(&saved_); }
  FloatingPointTaken(const FloatingPointTaken&) = delete;
  FloatingPointTaken& operator=(const FloatingPointTaken&) = delete;

 private:
  std::fenv_t saved_{};
};

// Leaves by throwing, so a trapped fault ends like a raised error. Faults other than the two
// divisions count as overflow. The address is split in halves: 0x00123456 is reported as
// 0012:3456.
[[noreturn]] void onFault(platform::Fault fault, std::uint32_t address) {
  std::uint16_t code = error::overflow;
  if (fault == platform::Fault::integerDivide || fault == platform::Fault::floatingDivide) {
    code = error::divisionByZero;
  }
  raiseErrorAt(code, CodeAddress{static_cast<std::uint16_t>(address >> 16),
                                 static_cast<std::uint16_t>(address & 0xFFFFu)});
}

class TrapsTaken {
 public:
  explicit TrapsTaken(platform::FaultTraps& traps) : traps_(traps) { traps_.takeOver(&onFault); }
  ~TrapsTaken() { traps_.giveBack(); }
  TrapsTaken(const TrapsTaken&) = delete;
  TrapsTaken& operator=(const TrapsTaken&) = delete;

 private:
  platform::FaultTraps& traps_;
};

void pauseBriefly() {
  // A fixed amount of work, not a timer; volatile keeps the compiler from dropping it.
  volatile int iterations = 0;
  for (int outer = 0; outer < 200; ++outer) {
    for (int inner = 0; inner < 1000; ++inner) iterations = iterations + 1;
  }
}

void returnPrompt(platform::StandardStreams& streams, Program& program) {
  writeLineBreak(streams);
  writeText(streams, MessageTable::text(messageKey::hitAnyKey));
  pauseBriefly();
  // Discarded after the pause, so that keys typed before or during it cannot answer the prompt.
  program.discardTypeAhead();
  program.waitForKey();
  writeLineBreak(streams);
}

int exitStatusOf(std::uint16_t errorCode) {
  if (errorCode == 0) return exitStatus::normal;
  if (errorCode == messageKey::breakText) return exitStatus::breakAtInput;
  return exitStatus::error;
}

// Everything the ends of the program write before the termination sequence proper.
void writeEnding(platform::StandardStreams& streams, Program* program, const ProgramEnd& end) {
  if (end.errorCode == 0) return;
  if (end.errorCode == messageKey::breakText) {
    // There is no program when the factory itself threw.
    if (program != nullptr) program->discardTypeAhead();
    writeText(streams, MessageTable::text(messageKey::breakText));
  } else if (classOf(end.errorCode) == startupFailureClass) {
    writeLineBreak(streams);
    writeText(streams, MessageTable::text(end.errorCode));
    writeLineBreak(streams);
  } else {
    writeReport(streams, end);
  }
}

void terminationSequence(platform::StandardStreams& streams, Program* program,
                         const ConsoleRedirected& redirected, std::uint16_t errorCode) {
  if (classOf(errorCode) == startupFailureClass || program == nullptr) return;
  // One redirected stream is enough to skip the prompt. A break does get it, since its code is not
  // 0.
  if (errorCode != 0 && !redirected.input && !redirected.output) returnPrompt(streams, *program);
  program->restoreStartScreen();
}

}  // namespace

int startProgram(platform::StandardStreams& streams, platform::FaultTraps& traps,
                 const ProgramFactory& create) {
  // The operating system's version test has nothing to test here, so it passes.
  FloatingPointTaken floatingPoint;
  // Locals go in reverse order: the program is destroyed first, then the traps are given back,
  // then the floating-point environment returns.
  TrapsTaken trapsTaken(traps);
  // Declared before the program, so a reference to the flags that the factory keeps outlives it.
  // Both are still false while the factory runs.
  ConsoleRedirected redirected;
  std::unique_ptr<Program> program;
  ProgramEnd end;
  try {
    program = create(redirected);
    redirected.input = !streams.inputIsConsole();
    redirected.output = !streams.outputIsConsole();
    program->run();
    // Reached only if run returns; it throws code 0, so that case takes the same path as the other
    // ends.
    endProgram();
  } catch (const ProgramEnd& caught) {
    // Copied out, because the caught object does not outlive the handler. Exceptions of other
    // types pass through, and the guards still undo their work.
    end = caught;
  }
  writeEnding(streams, program.get(), end);
  terminationSequence(streams, program.get(), redirected, end.errorCode);
  return exitStatusOf(end.errorCode);
}

}  // namespace cavedart
