#pragma once

#include <utility>

namespace cavedart::platform {

// The beeps asked for between two frames a host presents ring once, however many there were: a burst
// of refused keys gives one beep, not one after another long after the burst.
class FrameBeeps {
 public:
  void ask() { pending_ = true; }
  bool pending() const { return pending_; }
  // Whether to ring with this frame; it rings every beep asked so far.
  bool take() { return std::exchange(pending_, false); }

 private:
  bool pending_ = false;
};

}  // namespace cavedart::platform
