#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "keyboard/controls/controls.hpp"

namespace cavedart::platform {

// The PC keyboard's typematic as it comes from reset: the first repeat half a second after the press,
// then 10.9 a second.
inline constexpr std::chrono::nanoseconds typematicDelay = std::chrono::milliseconds(500);
inline constexpr std::chrono::nanoseconds typematicInterval{10'000'000'000LL / 109};

// What holds controls: each finger or mouse on the page's buttons, each gamepad, a button that types.
struct ControlSource {
  enum class Kind : std::uint8_t { pointer, pad, typing } kind = Kind::pointer;
  std::int64_t id = 0;
  friend auto operator<=>(const ControlSource&, const ControlSource&) = default;
};

// Turns the controls that sources hold into physical key events, as the keys themselves would send
// them: a control's press when a first source takes it, its release when the last lets it go, and
// while it is held its repeats at the typematic's pace. As on the PC, only the control pressed last
// repeats, and its release stops the repeats even where an earlier one is still held.
class HeldControls {
 public:
  using Deliver = std::function<void(const PhysicalKeyEvent&)>;
  explicit HeldControls(Deliver deliver) : deliver_(std::move(deliver)) {}

  // What this source holds from `now` on (none: it let go of everything, or it has gone).
  void hold(ControlSource source, ControlSet controls, std::chrono::nanoseconds now);
  // Sends the repeat due by `now`; after a stall of the host one repeat, never a burst.
  void advance(std::chrono::nanoseconds now);
  // When the next repeat is due; none while nothing repeats.
  std::optional<std::chrono::nanoseconds> nextRepeat() const;
  // Every source lets go, as when the window or page loses the focus.
  void releaseAll();

 private:
  void heldNow(ControlSet controls, std::chrono::nanoseconds now);

  Deliver deliver_;
  std::map<ControlSource, ControlSet> sources_;
  ControlSet held_;
  std::optional<Control> repeating_;
  std::chrono::nanoseconds repeatDue_{};
};

// The window or the page lost the focus: keys let go in another window never come back up here, so
// whatever is held, keys and controls, is let go now, and the ship never flies on alone.
void letGoOnFocusLoss(HeldControls& held, PhysicalKeyboard& keyboard);

}  // namespace cavedart::platform
