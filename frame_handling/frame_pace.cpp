#include "frame_handling/frame_pace.hpp"

namespace cavedart::platform {

std::int64_t FramePace::frameTaken(std::int64_t now_ns) {
  // Put as a comparison with now less a frame, so that a first frame due at once cannot overflow
  const bool onGrid = due_ns_ > now_ns - frame_ns_;
  due_ns_ = (onGrid ? due_ns_ : now_ns) + frame_ns_;
  return due_ns_;
}

}  // namespace cavedart::platform
