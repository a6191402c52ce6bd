/*
 * Checks how startProgram carries a main routine to its end: the exit status, the text written,
 * the screen calls made and the fault traps given back. A test hands the fixture's run() a lambda;
 * startProgram gets the scripted streams and traps, calls the factory with the redirection flags
 * and runs the LoggingProgram it returns. The lambda ends the program by returning, throwing or
 * calling an end function. The calls that follow land in one shared log, so a single vector
 * comparison checks both which calls came and their order.
 */
#include "runtime/start_program.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_platform.hpp"
#include "runtime/program_end.hpp"

namespace cavedart {
namespace {

using platform::Fault;

// A program whose main routine is the test's own, and which logs what the ends ask of it.
class LoggingProgram final : public Program {
 public:
  // log and out are kept as references, so both must outlive the program.
  LoggingProgram(std::function<void()> routine, std::vector<std::string>& log, platform::ScriptedStreams& out)
      : routine_(std::move(routine)), log_(log), out_(out) {}
  void run() override { routine_(); }
  // The entry holds the output written so far, which shows the text that came before the discard.
  void discardTypeAhead() override { log_.push_back("discard after '" + out_.output() + "'"); }
  void waitForKey() override { log_.push_back("wait"); }
  void restoreStartScreen() override { log_.push_back("restore"); }

 private:
  std::function<void()> routine_;
  std::vector<std::string>& log_;
  platform::ScriptedStreams& out_;
};

class StartProgramTest : public testing::Test {
 protected:
  int run(std::function<void()> routine) {
    return startProgram(host.streams, host.traps, [&](const ConsoleRedirected& flags) {
      // Only the address is kept: a routine may read the flags while it runs, but a test that
      // needs them after run() must copy them.
      redirected = &flags;
      return std::make_unique<LoggingProgram>(routine, log, host.streams);
    });
  }

  platform::ScriptedPlatform host;
  std::vector<std::string> log;
  const ConsoleRedirected* redirected = nullptr;
};

constexpr std::string_view report5Prefix = "\r\nIllegal function call in module CAVEDART at address ";

TEST_F(StartProgramTest, NormalEndWritesNothingRestoresTheScreenAndGivesBackTheTraps) {
  bool trapsTakenDuringRun = false;
  int status = run([&] {
    trapsTakenDuringRun = host.traps.taken();
    endProgram();
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(trapsTakenDuringRun);
  EXPECT_EQ(host.streams.output(), "");
  EXPECT_EQ(log, (std::vector<std::string>{"restore"}));
  EXPECT_EQ(host.traps.giveBacks(), 1);
}

TEST_F(StartProgramTest, ErrorWithOutputRedirectedWritesTheReportAloneAndExitsWithOne) {
  host.streams.redirectOutput();
  std::source_location where;
  int status = run([&] {
    where = std::source_location::current();
    // The same location goes to raiseError here and to codeAddressOf after the run, so the
    // expected address follows the code when lines move.
    raiseError(error::illegalFunctionCall, where);
  });
  EXPECT_EQ(status, 1);
  CodeAddress address = codeAddressOf(where);
  char location[16];
  std::snprintf(location, sizeof location, "%04X:%04X", address.segment, address.offset);
  EXPECT_EQ(host.streams.output(), std::string(report5Prefix) + location + "\r\n");
  EXPECT_EQ(log, (std::vector<std::string>{"restore"}));
  EXPECT_EQ(host.traps.giveBacks(), 1);
}

TEST_F(StartProgramTest, ErrorAtTheConsoleShowsTheReturnPromptThenRestores) {
  int status = run([] { raiseErrorAt(error::illegalFunctionCall, CodeAddress{0x0A1B, 0x002C}); });
  EXPECT_EQ(status, 1);
  const std::string report = std::string(report5Prefix) + "0A1B:002C\r\n";
  const std::string prompt = "\r\nHit any key to return to system";
  EXPECT_EQ(host.streams.output(), report + prompt + "\r\n");
  // The closing line break is absent from the logged text, so it is written only after the
  // discard.
  EXPECT_EQ(log, (std::vector<std::string>{"discard after '" + report + prompt + "'", "wait", "restore"}));
}

TEST_F(StartProgramTest, EitherRedirectionLeavesOutTheReturnPrompt) {
  // Input alone is redirected. The report still appears, but the prompt, the discard and the wait
  // do not.
  host.streams.redirectInput("");
  ConsoleRedirected seen;
  int status = run([&] {
    seen = *redirected;
    raiseErrorAt(error::overflow, CodeAddress{});
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(host.streams.output(), "\r\nOverflow in module CAVEDART at address 0000:0000\r\n");
  EXPECT_EQ(log, (std::vector<std::string>{"restore"}));
  EXPECT_TRUE(seen.input);
  EXPECT_FALSE(seen.output);
}

TEST_F(StartProgramTest, BreakDiscardsTypeAheadWritesBreakAndPromptsWithStatus130) {
  int status = run([] { breakProgram(); });
  EXPECT_EQ(status, 130);
  EXPECT_EQ(host.streams.output(), "*Break*\r\nHit any key to return to system\r\n");
  // Two discards: the first before anything is written, the second once the prompt is out.
  EXPECT_EQ(log, (std::vector<std::string>{"discard after ''",
                                           "discard after '*Break*\r\nHit any key to return to system'",
                                           "wait", "restore"}));
}

TEST_F(StartProgramTest, StartupFailureWritesItsTextBetweenLineBreaksAndTouchesNoScreen) {
  int status = run([] { failStartup(messageKey::requiresDos); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(host.streams.output(), "\r\nRequires DOS 2.10 or later\r\n");
  // Not even "restore" is logged, unlike the other reported errors, yet the traps are still given
  // back.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(host.traps.giveBacks(), 1);
}

TEST_F(StartProgramTest, FaultTrapsBecomeRunTimeErrorsAtTheFaultingAddress) {
  struct Case {
    Fault fault;
    std::string text;
  };
  const Case cases[] = {
      {Fault::integerDivide, "Division by zero"}, {Fault::floatingDivide, "Division by zero"},
      {Fault::integerOverflow, "Overflow"},       {Fault::floatingOverflow, "Overflow"},
      {Fault::floatingInvalid, "Overflow"},
  };
  for (const Case& c : cases) {
    // A new platform for each case keeps the output of one fault out of the next comparison.
    platform::ScriptedPlatform fresh;
    fresh.streams.redirectOutput();
    int status = startProgram(fresh.streams, fresh.traps, [&](const ConsoleRedirected&) {
      // The high 16 bits of the fired address become the segment and the low 16 the offset:
      // 0x0012ABCD is reported as 0012:ABCD.
      return std::make_unique<LoggingProgram>([&] { fresh.traps.fire(c.fault, 0x0012ABCD); }, log,
                                              fresh.streams);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(fresh.streams.output(), "\r\n" + c.text + " in module CAVEDART at address 0012:ABCD\r\n");
  }
}

TEST_F(StartProgramTest, UnknownErrorIsReportedAsUnprintable) {
  host.streams.redirectOutput();
  run([] { raiseErrorAt(200, CodeAddress{1, 2}); });
  EXPECT_EQ(host.streams.output(), "\r\nUnprintable error in module CAVEDART at address 0001:0002\r\n");
}

TEST_F(StartProgramTest, MainRoutineThatReturnsEndsNormally) {
  EXPECT_EQ(run([] {}), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"restore"}));
}

TEST_F(StartProgramTest, ArithmeticRoundsToNearestWhileRunningAndTheCallersModeComesBack) {
  // A mode other than the default makes both changes visible: nearest during the run, upward again
  // afterwards.
  std::fesetround(FE_UPWARD);
  int modeInside = -1;
  run([&] { modeInside = std::fegetround(); });
  EXPECT_EQ(modeInside, FE_TONEAREST);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // The rounding mode outlives the test, so it is set back for the tests that follow in this
  // thread.
  std::fesetround(FE_TONEAREST);
}

TEST_F(StartProgramTest, OtherExceptionsStillGiveBackTheTraps) {
  // An exception that is not a program end passes through to the caller, and the screen is not
  // restored.
  EXPECT_THROW(run([] { throw std::runtime_error("host gone"); }), std::runtime_error);
  EXPECT_EQ(host.traps.giveBacks(), 1);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace cavedart
