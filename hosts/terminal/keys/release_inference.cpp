/*
 * Infers a key's release from the times of its arrivals. arrive sets release_ms_, and releaseDue
 * hands the key out once that time is reached, clearing held_. last_ outlives held_, so a key
 * already released as a tap can still be recognised as repeating.
 */
#include "hosts/terminal/keys/release_inference.hpp"

#include <algorithm>

namespace cavedart::platform::terminal {

std::optional<Key> ReleaseInference::arrive(Key key, std::int64_t now_ms) {
  std::optional<Key> released;
  if (held_ && held_ != key) released = held_;
  std::int64_t since_ms = now_ms - lastArrival_ms_;
  bool repeat = last_ == key && since_ms <= timing_.repeat_within_ms;
  // Arrivals read together say nothing of the interval: the one measured before stands
  if (!repeat) {
    repeatInterval_ms_ = 0;
    previousInterval_ms_ = 0;
  } else if (since_ms > 0) {
    previousInterval_ms_ = repeatInterval_ms_;
    repeatInterval_ms_ = since_ms;
  }
  last_ = key;
  lastArrival_ms_ = now_ms;
  held_ = key;
  std::int64_t hold_ms = timing_.tap_ms;
  if (repeat) {
    // one late repeat is followed by an early one: the longer interval covers both
    std::int64_t interval_ms = std::max(repeatInterval_ms_, previousInterval_ms_);
    // No interval is known yet when the repeats were all read together: 75 ms then stands in, and
    // the hold is 75 + 18 = 93 ms.
    if (interval_ms == 0) interval_ms = timing_.repeat_within_ms;
    // Repeats 33 ms apart hold for 33 + 12 = 45 ms; 60 ms apart, for 60 + 15 = 75 ms.
    hold_ms = interval_ms + std::max(interval_ms / 4, timing_.least_margin_ms);
  }
  release_ms_ = now_ms + hold_ms;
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
  if (last_ == key) last_.reset();
}

std::optional<std::int64_t> ReleaseInference::deadline_ms() const {
  if (!held_) return std::nullopt;
  return release_ms_;
}

}  // namespace cavedart::platform::terminal
