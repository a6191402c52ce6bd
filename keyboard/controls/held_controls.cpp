/*
 * Merges the sets of all sources into one and delivers its changes as key events. Both hold and
 * releaseAll end in heldNow, which also arms or stops the repeat that advance sends when its time
 * comes.
 */
#include "keyboard/controls/held_controls.hpp"

namespace cavedart::platform {

void HeldControls::hold(ControlSource source, ControlSet controls, std::chrono::nanoseconds now) {
  if (controls.none()) {
    sources_.erase(source);
  } else {
    sources_[source] = controls;
  }
  ControlSet all;
  for (const auto& [holder, held] : sources_) all |= held;
  heldNow(all, now);
}

void HeldControls::advance(std::chrono::nanoseconds now) {
  if (!repeating_ || now < repeatDue_) return;
  deliver_(keyEventOf(*repeating_, KeyAction::repeat));
  // Counted from the due time, not from now, so a call 10 ms late does not delay later repeats.
  repeatDue_ += typematicInterval;
  if (repeatDue_ <= now) repeatDue_ = now + typematicInterval;
}

std::optional<std::chrono::nanoseconds> HeldControls::nextRepeat() const {
  if (!repeating_) return std::nullopt;
  return repeatDue_;
}

void letGoOnFocusLoss(HeldControls& held, PhysicalKeyboard& keyboard) {
  held.releaseAll();
  keyboard.releaseAll();
}

void HeldControls::releaseAll() {
  sources_.clear();
  // The time matters only to a press, and an empty set presses nothing.
  heldNow(ControlSet(), std::chrono::nanoseconds(0));
}

void HeldControls::heldNow(ControlSet controls, std::chrono::nanoseconds now) {
  const ControlSet released = held_ & ~controls;
  const ControlSet pressed = controls & ~held_;
  held_ = controls;
  for (std::size_t index = 0; index < controlCount; ++index) {
    if (!released.test(index)) continue;
    const auto control = static_cast<Control>(index);
    if (repeating_ == control) repeating_.reset();
    deliver_(keyEventOf(control, KeyAction::release));
  }
  // Presses follow all releases. When up and right arrive in one call, right repeats, as the later
  // in Control's order.
  for (std::size_t index = 0; index < controlCount; ++index) {
    if (!pressed.test(index)) continue;
    const auto control = static_cast<Control>(index);
    deliver_(keyEventOf(control, KeyAction::press));
    repeating_ = control;
    repeatDue_ = now + typematicDelay;
  }
}

}  // namespace cavedart::platform
