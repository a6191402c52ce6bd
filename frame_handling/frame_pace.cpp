#include "frame_handling/frame_pace.hpp"

#include <charconv>

namespace cavedart::platform {

std::int64_t FramePace::frameTaken(std::int64_t now_ns) {
  // Put as a comparison with now less a frame, so that a first frame due at once cannot overflow
  const bool onGrid = due_ns_ > now_ns - frame_ns_;
  due_ns_ = (onGrid ? due_ns_ : now_ns) + frame_ns_;
  return due_ns_;
}

std::optional<std::int64_t> frameTimeOf(std::string_view framesPerSecond) {
  int fps = 0;
  const char* end = framesPerSecond.data() + framesPerSecond.size();
  auto [stop, status] = std::from_chars(framesPerSecond.data(), end, fps);
  if (status != std::errc{} || stop != end || fps < 1 || fps > maxFramesPerSecond) return std::nullopt;
  return frameTime_ns(fps);
}

}  // namespace cavedart::platform
