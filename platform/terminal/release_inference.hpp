#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc_keyboard/pc_keys.hpp"

namespace cavedart::platform::terminal {

// How long a key counts as held after it arrived from a terminal that never reports releases. A tap
// should cover about one frame of the game's sampling (18 a second, 55 ms apart); once the
// terminal's auto-repeat runs (25 to 40 a second) the repeats keep the key held without a gap.
struct ReleaseTiming {
  std::int64_t tap_ms = 60;          // after a key's first arrival
  std::int64_t repeat_gap_ms = 100;  // after an arrival that repeats the held key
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
};

}  // namespace cavedart::platform::terminal
