/*
 * Starts child processes for tests and collects their wait statuses. startProgram and startCopy
 * fork, let arrange set up the child as ChildStart asks, and run a program or a function there;
 * the parent gets fork's result, -1 on failure. waitForChild polls that pid up to a deadline, and
 * endChild kills and reaps it. Once waitForChild has reported an exit, the pid may be reused and
 * must not go to endChild.
 */
#include "tests/support/child_process.hpp"

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string_view>
#include <thread>

namespace cavedart::tests {
namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& text : strings) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// In the child, before it goes on: only async-signal-safe calls, as the test may have threads.
void arrange(const ChildStart& start) {
  // Only a session leader can take a controlling terminal, so setsid has to come before the ioctl.
  if (start.ownSession || start.controllingTerminal >= 0) setsid();
  if (start.controllingTerminal >= 0) ioctl(start.controllingTerminal, TIOCSCTTY, 0);
  if (start.ownGroup) setpgid(0, 0);
  if (start.input >= 0) dup2(start.input, STDIN_FILENO);
  if (start.output >= 0) dup2(start.output, STDOUT_FILENO);
  if (start.error >= 0) dup2(start.error, STDERR_FILENO);
  if (start.defaultSignals) {
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTOU, SIGTTIN})
      ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
  }
  // Comes last so that a signal also reset above ends up ignored.
  for (int signal : start.ignoredSignals) ::signal(signal, SIG_IGN);
}

}  // namespace

std::vector<std::string> environmentWith(const std::string& assignment) {
  // Keeps the '=', so that setting PATH does not also drop a variable such as PATHEXT.
  const std::string name = assignment.substr(0, assignment.find('=') + 1);
  std::vector<std::string> environment{assignment};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with(name)) environment.emplace_back(*variable);
  }
  return environment;
}

pid_t startProgram(const std::vector<std::string>& arguments, const ChildStart& start) {
  // All strings and pointer arrays are built before the fork, as allocating memory in the child is
  // not async-signal-safe.
  std::vector<std::string> argv = arguments;
  std::vector<std::string> environment = start.environment.value_or(std::vector<std::string>{});
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(environment);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  arrange(start);
  if (start.environment) {
    execvpe(args[0], args.data(), envp.data());
  } else {
    execvp(args[0], args.data());
  }
  // Reached only if the exec failed; 127 is the shell's status for a command not found.
  _exit(127);
}

pid_t startCopy(const std::function<int()>& body, const ChildStart& start) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  arrange(start);
  _exit(body());
}

std::optional<int> waitForChild(pid_t child, ChildClock::time_point deadline, int options) {
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, options | WNOHANG) == child) return status;
    if (ChildClock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds{2});
  }
}

void endChild(pid_t child) {
  // A failed fork's -1 must not reach kill, which would signal every process it may.
  if (child <= 0) return;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

int shellStatus(int waitStatus) {
  return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus);
}

}  // namespace cavedart::tests
