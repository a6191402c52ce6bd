/*
 * Checks that an X error counts as a late wake-up only when its error code, its request and its
 * window all fit a window recorded as gone.
 */
#include "hosts/window/x11/x_protocol_errors.hpp"

#include <gtest/gtest.h>

// After the test framework, whose names Xlib's macros would take
#include <X11/X.h>
#include <X11/Xproto.h>

namespace cavedart::platform::window {
namespace {

TEST(XProtocolErrorVerdict, OnlyAMessageRefusedForTheWindowAlreadyGoneIsALateWakeUp) {
  constexpr unsigned long window = 0x200002;
  struct Case {
    const char* name;
    XProtocolError error;
    std::optional<unsigned long> gone;
    bool lateWakeUp;
  };
  // Each row after the first changes one thing in it: no window gone yet, the neighbouring id
  // 0x200003, another request, or another error code. Any one of them is enough to make the
  // verdict false.
  const Case cases[] = {
      {"a message to the window gone", {BadWindow, X_SendEvent, window}, window, true},
      {"a message to the window while it is open", {BadWindow, X_SendEvent, window}, std::nullopt, false},
      {"a message to another window", {BadWindow, X_SendEvent, window + 1}, window, false},
      {"another request naming the window gone", {BadWindow, X_ChangeProperty, window}, window, false},
      {"another refusal of a message to it", {BadValue, X_SendEvent, window}, window, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isLateWakeUp(c.error, c.gone), c.lateWakeUp);
  }
}

}  // namespace
}  // namespace cavedart::platform::window
