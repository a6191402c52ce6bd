/*
 * Drives HeldControls with invented times and compares the key events it sends, written as text.
 * Several sources can hold one control: it is pressed when the first takes it and released when
 * the last lets go, and the control pressed last is the one that repeats. Time moves only by the
 * numbers a step passes in, so nothing waits on a real clock. Log notes the time of the running
 * step, and its callback stamps that time on each event.
 */
#include "keyboard/controls/held_controls.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cavedart::platform {
namespace {

using std::chrono::milliseconds;
using enum Control;

constexpr ControlSource finger1{ControlSource::Kind::pointer, 1};
constexpr ControlSource finger2{ControlSource::Kind::pointer, 2};
constexpr ControlSource pad{ControlSource::Kind::pad, 0};

// Finds the control whose key has this usage and takes the name at its position, so the names must
// follow the order of Control's values.
const char* nameOf(std::uint16_t usage) {
  constexpr const char* names[] = {"up", "down", "left", "right", "Escape", "Enter", "y", "n"};
  for (std::size_t index = 0; index < controlCount; ++index) {
    if (keyEventOf(static_cast<Control>(index), KeyAction::press).usage == usage) return names[index];
  }
  return "?";
}

// The events a run of steps sent, each as "time action control".
class Log {
 public:
  // The callback keeps the address of this Log and reads now_ms_, which is declared before held_
  // and therefore initialised before it.
  Log() : held_([this](const PhysicalKeyEvent& key) { record(key); }) {}

  // The list is all that the source holds from now on, not a change to it, so an empty list lets
  // go of everything.
  void hold(int at_ms, ControlSource source, std::initializer_list<Control> held) {
    ControlSet set;
    for (Control control : held) set |= controlSetOf(control);
    // Set before the call, because the events are sent from inside it and record reads this time.
    now_ms_ = at_ms;
    held_.hold(source, set, milliseconds(at_ms));
  }
  void advance(int at_ms) {
    now_ms_ = at_ms;
    held_.advance(milliseconds(at_ms));
  }
  void releaseAll(int at_ms) {
    // HeldControls is given no time here; the number only dates the releases in the log.
    now_ms_ = at_ms;
    held_.releaseAll();
  }
  HeldControls& held() { return held_; }

  std::vector<std::string> events;

 private:
  void record(const PhysicalKeyEvent& key) {
    constexpr const char* actions[] = {"press", "repeat", "release"};
    events.push_back(std::to_string(now_ms_) + " " + actions[static_cast<int>(key.action)] + " " +
                     nameOf(key.usage));
  }

  int now_ms_ = 0;
  HeldControls held_;
};

TEST(HeldControls, PressesReleasesAndRepeats) {
  struct Case {
    const char* name;
    void (*steps)(Log&);
    std::vector<std::string> events;
  } cases[] = {
      {"a tap is a press and a release, no repeat",
       [](Log& log) {
         log.hold(0, finger1, {down});
         log.advance(400);
         log.hold(450, finger1, {});
         log.advance(2000);
       },
       {"0 press down", "450 release down"}},
      {"held, it repeats after the delay, at the rate",
       [](Log& log) {
         log.hold(0, finger1, {up});
         // Steps of one millisecond show when each repeat falls due. The first comes after 500 ms,
         // the others a little under 92 ms apart: the step from 776 to 867 is only 91, so the
         // fraction is carried along and not rounded at each repeat.
         for (int ms = 1; ms <= 1000; ++ms) log.advance(ms);
         log.hold(1000, finger1, {});
       },
       {"0 press up", "500 repeat up", "592 repeat up", "684 repeat up", "776 repeat up", "867 repeat up",
        "959 repeat up", "1000 release up"}},
      {"two fingers on one control: one press, released when both let go",
       [](Log& log) {
         log.hold(0, finger1, {down});
         log.hold(100, finger2, {down});
         log.hold(200, finger1, {});
         log.hold(300, finger2, {});
       },
       {"0 press down", "300 release down"}},
      {"two arrows: the one pressed last repeats, and its release stops the repeats",
       [](Log& log) {
         log.hold(0, finger1, {up});
         log.hold(100, finger2, {down});
         // Up has been held for 550 ms but stays silent, as the later press of down took over the
         // repeats; down is due at 600. Up does not get them back when down is released.
         log.advance(550);
         log.advance(600);
         log.hold(650, finger2, {});
         log.advance(3000);
         log.hold(3000, finger1, {});
       },
       {"0 press up", "100 press down", "600 repeat down", "650 release down", "3000 release up"}},
      {"a stick swung from up to down",
       [](Log& log) {
         log.hold(0, pad, {up});
         log.hold(50, pad, {down});
         // The delay runs from the press of down at 50, so nothing is due yet.
         log.advance(549);
         log.advance(550);
       },
       {"0 press up", "50 release up", "50 press down", "550 repeat down"}},
      {"after a stall one repeat, then the rate again from then",
       [](Log& log) {
         log.hold(0, pad, {enter});
         log.advance(5000);
         // The next repeat is counted from 5000, not from the missed ones, so 5091 is still just
         // too early.
         log.advance(5091);
         log.advance(5092);
       },
       {"0 press Enter", "5000 repeat Enter", "5092 repeat Enter"}},
      {"an unplugged pad lets go of all it held",
       [](Log& log) {
         log.hold(0, pad, {up, enter});
         log.hold(10, finger1, {up});
         // The finger still holds up, so only Enter is released.
         log.hold(20, pad, {});
       },
       {"0 press up", "0 press Enter", "20 release Enter"}},
      {"all released at once, and the late let-go of a finger sends nothing",
       [](Log& log) {
         log.hold(0, finger1, {left});
         log.hold(0, pad, {right});
         // Forgets what each source held as well, so the finger's empty set at 1100 changes
         // nothing, and no repeat is left for 1000.
         log.releaseAll(100);
         log.advance(1000);
         log.hold(1100, finger1, {});
       },
       {"0 press left", "0 press right", "100 release left", "100 release right"}},
  };
  for (const Case& c : cases) {
    Log log;
    c.steps(log);
    EXPECT_EQ(log.events, c.events) << c.name;
  }
}

// No time is given while nothing repeats. The press at 1000 plus the 500 ms delay gives 1500, and
// the repeat sent then moves the time on by one interval.
TEST(HeldControls, TheNextRepeatIsKnownWhileOneRepeats) {
  Log log;
  EXPECT_FALSE(log.held().nextRepeat());
  log.hold(1000, finger1, {down});
  EXPECT_EQ(log.held().nextRepeat(), milliseconds(1500));
  log.advance(1500);
  EXPECT_EQ(log.held().nextRepeat(), milliseconds(1500) + typematicInterval);
  log.hold(1600, finger1, {});
  EXPECT_FALSE(log.held().nextRepeat());
}

}  // namespace
}  // namespace cavedart::platform
