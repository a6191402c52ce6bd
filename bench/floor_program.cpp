// The floor the whole program's CPU time is measured against: a program that wakes 18 times a second
// and writes 400 bytes each time, as a frame of the flight does, and does nothing else.
#include <unistd.h>

#include <ctime>
#include <string>

int main() {
  const std::string frame = "\x1b[?2026h\x1b[H" + std::string(400 - 19, 'x') + "\x1b[?2026l";
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    next.tv_nsec += 1'000'000'000 / 18;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    if (write(STDOUT_FILENO, frame.data(), frame.size()) < 0) return 1;
  }
}
