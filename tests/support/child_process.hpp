#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cavedart::tests {

// How a child of a test starts.
struct ChildStart {
  // Its standard input, output and error; -1 keeps the test's own.
  int input = -1;
  int output = -1;
  int error = -1;
  // A session of its own, with no controlling terminal, as a desktop launcher starts a program
  bool ownSession = false;
  // In a session of its own, this terminal its controlling one, as a terminal's shell has it
  int controllingTerminal = -1;
  // A process group of its own, as a shell runs a job
  bool ownGroup = false;
  // Every signal at its default action and none blocked, as a shell starts a program
  bool defaultSignals = false;
  // Ignored from the start, as nohup starts a program
  std::vector<int> ignoredSignals = {};
  // A program's whole environment, NAME=VALUE; none: the test's own
  std::optional<std::vector<std::string>> environment = std::nullopt;
};

// The test's own environment with NAME=VALUE in place of its own of that name.
std::vector<std::string> environmentWith(const std::string& assignment);

// Starts the program: arguments[0] is its path, or a name looked up in PATH. One that cannot be run
// ends with 127.
pid_t startProgram(const std::vector<std::string>& arguments, const ChildStart& start = {});
// Runs `body` in a copy of the test's process, which ends with what it returns.
pid_t startCopy(const std::function<int()>& body, const ChildStart& start = {});

using ChildClock = std::chrono::steady_clock;
// The child's wait status once it has ended (or stopped, with WUNTRACED); none if it has not by the
// deadline.
std::optional<int> waitForChild(pid_t child, ChildClock::time_point deadline, int options = 0);
// A child still running is killed; either way it is reaped.
void endChild(pid_t child);
// The status as a shell reports it: the exit status, or 128 + the signal that ended it.
int shellStatus(int waitStatus);

}  // namespace cavedart::tests
