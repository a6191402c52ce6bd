#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace cavedart::platform {

inline constexpr int maxFramesPerSecond = 1000;
// The pace of the PC timer, 18.2 ticks a second, in whole frames.
inline constexpr int defaultFramesPerSecond = 18;

constexpr std::int64_t frameTime_ns(int framesPerSecond) {
  return 1'000'000'000 / framesPerSecond;
}

// The frame time of a pace asked for in text (the command line's --fps, the page's ?fps=): every byte
// of it a whole number of frames a second from 1 to maxFramesPerSecond; none for anything else.
std::optional<std::int64_t> frameTimeOf(std::string_view framesPerSecond);

// When a host's frames are due: on a fixed grid of the frame time, so that the rate is the one asked
// and does not drift with the time each frame takes. A frame taken late by a whole frame time or more
// (the program was stopped, or runs slower than asked) starts the grid afresh from when it was taken.
// It reads no clock: the host says when it took each frame and waits until the deadline it gets.
class FramePace {
 public:
  // Due at once, with the grid counting from the first frame taken.
  static constexpr std::int64_t dueAtOnce = std::numeric_limits<std::int64_t>::min();

  explicit FramePace(std::int64_t frame_ns, std::int64_t firstDue_ns = dueAtOnce)
      : frame_ns_(frame_ns), due_ns_(firstDue_ns) {}

  // When the next frame is due.
  std::int64_t due_ns() const { return due_ns_; }
  // The due frame was taken at `now_ns`: when the one after it is due.
  std::int64_t frameTaken(std::int64_t now_ns);

 private:
  std::int64_t frame_ns_;
  std::int64_t due_ns_;
};

}  // namespace cavedart::platform
