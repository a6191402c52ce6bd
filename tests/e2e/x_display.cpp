#include "tests/e2e/x_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cavedart::e2e {
namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& text : strings) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Reads what the descriptor gives until its end, or until `timeout_ms` passes without any.
std::string readAll(int fd, int timeout_ms) {
  std::string text;
  char buffer[65536];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) <= 0) break;
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, STDIN_FILENO);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    std::vector<std::string> argv{
        "Xvfb",     "-displayfd", std::to_string(fds[1]),
        "-noreset", "-nolisten",  "tcp",
        "-screen",  "0",          std::to_string(width) + "x" + std::to_string(height) + "x24"};
    std::vector<char*> args = pointers(argv);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  // Xvfb writes the display number once it takes clients.
  std::string number = readAll(fds[0], 15000);
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n')) number.pop_back();
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  stop();
}

void VirtualDisplay::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

ToolRun runOnDisplay(const VirtualDisplay& display, const std::vector<std::string>& command) {
  ToolRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    const int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, STDIN_FILENO);
    dup2(quiet, STDERR_FILENO);
    setenv("DISPLAY", display.name().c_str(), 1);
    std::vector<std::string> argv = command;
    std::vector<char*> args = pointers(argv);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  run.output = readAll(fds[0], 30000);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace cavedart::e2e
