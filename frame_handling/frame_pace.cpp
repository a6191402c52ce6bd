#include "frame_handling/frame_pace.hpp"

#include <charconv>

namespace cavedart::platform {

Nanoseconds FramePace::frameTaken(Nanoseconds now) {
  // Put as a comparison with now less a frame, so that a first frame due at once cannot overflow
  const bool onGrid = due_ > now - frameTime_;
  due_ = (onGrid ? due_ : now) + frameTime_;
  return due_;
}

std::optional<Nanoseconds> frameTimeOf(std::string_view framesPerSecond) {
  int fps = 0;
  const char* end = framesPerSecond.data() + framesPerSecond.size();
  auto [stop, status] = std::from_chars(framesPerSecond.data(), end, fps);
  if (status != std::errc{} || stop != end || fps < 1 || fps > maxFramesPerSecond) return std::nullopt;
  return frameTimeAt(fps);
}

}  // namespace cavedart::platform
