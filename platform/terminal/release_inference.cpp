/*
 * Tracks one held key and the time its release falls due, with the clock supplied by the caller
 * through now_ms.
 */
#include "platform/terminal/release_inference.hpp"

namespace cavedart::platform::terminal {

std::optional<Key> ReleaseInference::arrive(Key key, std::int64_t now_ms) {
  std::optional<Key> released;
  bool repeat = held_ == key;
  if (held_ && !repeat) released = held_;
  held_ = key;
  // With the default timing, a key arriving at 1000 is due at 1060; a repeat at 1050 moves that to
  // 1150.
  release_ms_ = now_ms + (repeat ? timing_.repeat_gap_ms : timing_.tap_ms);
  return released;
}

std::optional<Key> ReleaseInference::releaseDue(std::int64_t now_ms) {
  if (!held_ || now_ms < release_ms_) return std::nullopt;
  std::optional<Key> released = held_;
  held_.reset();
  return released;
}

void ReleaseInference::forget(Key key) {
  if (held_ == key) held_.reset();
}

std::optional<std::int64_t> ReleaseInference::deadline_ms() const {
  if (!held_) return std::nullopt;
  return release_ms_;
}

}  // namespace cavedart::platform::terminal
