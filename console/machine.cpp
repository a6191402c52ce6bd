/*
 * Puts a Machine together from the platform's devices inside the callback given to startProgram,
 * because the keyboard cannot be constructed before the redirection state is known.
 */
#include "console/machine.hpp"

#include <utility>

namespace cavedart {

Machine::Machine(const platform::Platform& platform, const ConsoleRedirected& redirected,
                 MainRoutine mainRoutine)
    : screen_(platform.display),
      keyboard_(platform.keyboard, platform.streams, redirected),
      mainRoutine_(std::move(mainRoutine)) {}

int runProgram(const platform::Platform& platform, Machine::MainRoutine mainRoutine) {
  return startProgram(platform.streams, platform.traps, [&](const ConsoleRedirected& redirected) {
    // The main routine is moved out, so this callback can build only one working Machine.
    return std::make_unique<Machine>(platform, redirected, std::move(mainRoutine));
  });
}

}  // namespace cavedart
