#pragma once

#include <optional>

#include "frame_handling/host_clock.hpp"

namespace cavedart::platform {

// The earliest of the moments a host must next wake at to keep up its frames (the frame due, the
// blink's next turn, the end of a beep, a held control's repeat, a key sequence's time-out), on the
// host's own steady clock; none: nothing is due before an event comes.
class NextWake {
 public:
  NextWake& notAfter(std::optional<Nanoseconds> at) {
    if (at && (!at_ || *at < *at_)) at_ = at;
    return *this;
  }
  std::optional<Nanoseconds> at() const { return at_; }
  // How long from `now` until then, never less than nothing.
  std::optional<Nanoseconds> after(Nanoseconds now) const {
    if (!at_) return std::nullopt;
    return *at_ > now ? *at_ - now : Nanoseconds::zero();
  }

 private:
  std::optional<Nanoseconds> at_;
};

}  // namespace cavedart::platform
