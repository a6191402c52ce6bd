#pragma once

#include <chrono>
#include <functional>

namespace cavedart::platform {

// The one time type of every host, from the frame pace and its deadlines to the frame time and the
// waits a recording keeps: a length of time, or a moment as the time since a host's clock began.
using Nanoseconds = std::chrono::nanoseconds;

// A host's steady clock, read: it never goes back, and counts from a moment of its own.
using Clock = std::function<Nanoseconds()>;

// The steady clock of the program's own hosts, the terminal and the window.
inline Nanoseconds steadyNow() {
  return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace cavedart::platform
