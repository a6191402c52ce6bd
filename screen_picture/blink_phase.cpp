#include <algorithm>

#include "screen_picture/page_dots.hpp"

namespace cavedart::platform::dots {
namespace {

constexpr std::int64_t retracesPerSecond = 70;
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t cursorHalfPeriod = 8;  // retraces; the text's is twice as long

// Retraces since the start, counted without overflowing for any time a program runs
std::int64_t retracesAt(std::chrono::nanoseconds sinceStart) {
  std::int64_t nanoseconds = std::max<std::int64_t>(sinceStart.count(), 0);
  return nanoseconds / nanosecondsPerSecond * retracesPerSecond +
         nanoseconds % nanosecondsPerSecond * retracesPerSecond / nanosecondsPerSecond;
}

// The moment retrace `count` starts, rounded up so that the retrace has begun by then
std::chrono::nanoseconds startOfRetrace(std::int64_t count) {
  std::int64_t part = count % retracesPerSecond * nanosecondsPerSecond;
  return std::chrono::nanoseconds(count / retracesPerSecond * nanosecondsPerSecond +
                                  (part + retracesPerSecond - 1) / retracesPerSecond);
}

}  // namespace

BlinkPhase blinkPhaseAt(std::chrono::nanoseconds sinceStart) {
  std::int64_t retraces = retracesAt(sinceStart);
  return BlinkPhase{retraces / (2 * cursorHalfPeriod) % 2 == 0, retraces / cursorHalfPeriod % 2 == 0};
}

std::chrono::nanoseconds nextBlinkChange(std::chrono::nanoseconds sinceStart) {
  return startOfRetrace((retracesAt(sinceStart) / cursorHalfPeriod + 1) * cursorHalfPeriod);
}

}  // namespace cavedart::platform::dots
