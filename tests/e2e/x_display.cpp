#include "tests/e2e/x_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "tests/support/child_process.hpp"

namespace cavedart::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Far longer than any tool takes, even on a loaded machine: past it the tool is stuck, as `import` is
// when the window it grabs goes mid-picture and it waits for an event that never comes.
constexpr auto toolDeadline = std::chrono::seconds(20);

struct Reading {
  std::string text;
  bool ended = false;  // the writer closed its end before the deadline
};

// Reads what the descriptor gives until its end, or until the deadline.
Reading readAll(int fd, Clock::time_point deadline) {
  Reading reading;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    if (count == 0) {
      reading.ended = true;
      break;
    }
    reading.text.append(buffer, static_cast<std::size_t>(count));
  }
  return reading;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_ = tests::startProgram({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
                              "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24"},
                             {.input = quiet, .output = quiet, .error = quiet});
  close(quiet);
  close(fds[1]);
  // Xvfb writes the display number once it takes clients.
  std::string number = readAll(fds[0], Clock::now() + std::chrono::seconds(15)).text;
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
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid =
      tests::startProgram(command, {.input = quiet,
                                    .output = fds[1],
                                    .error = quiet,
                                    .environment = tests::environmentWith("DISPLAY=" + display.name())});
  close(quiet);
  close(fds[1]);
  const auto deadline = Clock::now() + toolDeadline;
  Reading reading = readAll(fds[0], deadline);
  close(fds[0]);
  const std::optional<int> status = reading.ended ? tests::waitForChild(pid, deadline) : std::nullopt;
  if (!status) {
    // A stuck tool is killed, and what it gave is not taken: a picture cut short is no picture
    tests::endChild(pid);
    return run;
  }
  run.output = std::move(reading.text);
  if (WIFEXITED(*status)) run.status = WEXITSTATUS(*status);
  return run;
}

}  // namespace cavedart::e2e
