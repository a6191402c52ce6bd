#pragma once

#include <cstdint>
#include <optional>

#include "keyboard/pc_keyboard/pc_keys.hpp"

namespace cavedart::platform::terminal {

// How long a key counts as held after it arrived from a terminal that never reports releases. A key
// that arrives alone is a tap: it is released a moment later, and the input queue keeps its make for
// the next sample, so that it moves the ship exactly one cell. The terminal's auto-repeat (after 250 to 660
// ms, then 20 to 40 a second, evenly to a millisecond or two) sends it again and again: an arrival soon after
// the one before is a repeat, and the key stays held for the longer of the last two intervals and a margin,
// so that it is let go within about a frame of the repeats stopping.
struct ReleaseTiming {
  std::int64_t tap_ms = 1;             // after an arrival that is no repeat
  std::int64_t repeat_within_ms = 75;  // an arrival this soon after the key's last is a repeat
  std::int64_t least_margin_ms = 12;   // beyond the interval of the repeats (a quarter), at the least
};

// Infers the release of the one key held at a time from its repeats stopping, or from another key
// arriving, as the terminal repeats only the last key pressed.
class ReleaseInference {
 public:
  explicit ReleaseInference(ReleaseTiming timing) : timing_(timing) {}

  // The key arrived at now_ms. Returns the other key that was held and is released by it.
  std::optional<Key> arrive(Key key, std::int64_t now_ms);
  // The held key, if its release is due by now_ms; it is no longer held.
  std::optional<Key> releaseDue(std::int64_t now_ms);
  // The terminal reported the key's release itself.
  void forget(Key key);
  std::optional<std::int64_t> deadline_ms() const;

 private:
  ReleaseTiming timing_;
  std::optional<Key> held_;
  std::int64_t release_ms_ = 0;
  // The key that arrived last, when, and the last two intervals of its repeats (0 until known)
  std::optional<Key> last_;
  std::int64_t lastArrival_ms_ = 0;
  std::int64_t repeatInterval_ms_ = 0;
  std::int64_t previousInterval_ms_ = 0;
};

}  // namespace cavedart::platform::terminal
