#pragma once

#include <functional>
#include <memory>

#include "platform/fault_traps.hpp"
#include "platform/standard_streams.hpp"

namespace cavedart {

// Whether standard input and standard output are not the console; set once at start-up.
struct ConsoleRedirected {
  bool input = false;
  bool output = false;
};

// The program that start-up creates once it has taken over the traps. It owns the text screen and the
// keyboard, runs the main routine, and serves the ends of the program.
class Program {
 public:
  virtual ~Program() = default;
  // The main routine; it ends only by throwing ProgramEnd.
  virtual void run() = 0;
  virtual void discardTypeAhead() = 0;
  // Waits for one key from the console, without echo.
  virtual void waitForKey() = 0;
  virtual void restoreStartScreen() = 0;
};

// Start-up hands the factory the redirection flags, which it fills in before the main routine runs.
using ProgramFactory = std::function<std::unique_ptr<Program>(const ConsoleRedirected&)>;

namespace exitStatus {
inline constexpr int normal = 0;
inline constexpr int error = 1;           // a run-time error or a start-up failure
inline constexpr int breakAtInput = 130;  // Ctrl-C or Ctrl-Break in the line input
}  // namespace exitStatus

// Runs the whole program from start-up through the one termination sequence, and returns the exit
// status. Everything start-up took over is given back before it returns, whichever way it ends.
int startProgram(platform::StandardStreams& streams, platform::FaultTraps& traps,
                 const ProgramFactory& create);

}  // namespace cavedart
