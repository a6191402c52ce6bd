#pragma once

#include <optional>
#include <string_view>

#include "frame_handling/host_clock.hpp"

namespace cavedart::platform {

inline constexpr int maxFramesPerSecond = 1000;
// The pace of the PC timer, 18.2 ticks a second, in whole frames.
inline constexpr int defaultFramesPerSecond = 18;

// The frame time of a pace, to the whole nanosecond below it.
constexpr Nanoseconds frameTimeAt(int framesPerSecond) {
  return Nanoseconds(std::chrono::seconds(1)) / framesPerSecond;
}

// The frame time of a pace asked for in text (the command line's --fps, the page's ?fps=): every byte
// of it a whole number of frames a second from 1 to maxFramesPerSecond; none for anything else.
std::optional<Nanoseconds> frameTimeOf(std::string_view framesPerSecond);

// When a host's frames are due: on a fixed grid of the frame time, so that the rate is the one asked
// and does not drift with the time each frame takes. A frame taken late by a whole frame time or more
// (the program was stopped, or runs slower than asked) starts the grid afresh from when it was taken.
// It reads no clock: the host says when it took each frame and waits until the deadline it gets.
class FramePace {
 public:
  // Due at once, with the grid counting from the first frame taken.
  static constexpr Nanoseconds dueAtOnce = Nanoseconds::min();

  explicit FramePace(Nanoseconds frameTime, Nanoseconds firstDue = dueAtOnce)
      : frameTime_(frameTime), due_(firstDue) {}

  // When the next frame is due.
  Nanoseconds due() const { return due_; }
  // The due frame was taken at `now`: when the one after it is due.
  Nanoseconds frameTaken(Nanoseconds now);

 private:
  Nanoseconds frameTime_;
  Nanoseconds due_;
};

}  // namespace cavedart::platform
