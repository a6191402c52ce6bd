#include <gtest/gtest.h>

#include <vector>

#include "frame_handling/frame_pace.hpp"

namespace cavedart::platform {
namespace {

TEST(FramePace, FramesKeepToTheGridUntilOneIsAWholeFrameLate) {
  constexpr Nanoseconds frame(100);
  struct Case {
    const char* name;
    Nanoseconds::rep firstDue;
    std::vector<Nanoseconds::rep> taken;  // when each frame was taken
    std::vector<Nanoseconds::rep> due;    // when the frame after each is due
  };
  const Case cases[] = {
      {"on time, each frame a frame after the last", 0, {0, 100, 200}, {100, 200, 300}},
      {"a late frame does not push back the next", 0, {0, 130, 200}, {100, 200, 300}},
      {"late by just under a frame keeps the grid", 0, {0, 199, 200}, {100, 200, 300}},
      {"late by a whole frame starts the grid from it", 0, {0, 200, 300}, {100, 300, 400}},
      {"after a stop the grid starts afresh", 0, {0, 5'000, 5'100}, {100, 5'100, 5'200}},
      {"a first frame due later", 100, {100, 200}, {200, 300}},
      {"due at once, the grid counts from the first frame",
       FramePace::dueAtOnce.count(),
       {40, 140},
       {140, 240}},
      {"due at once, even at the clock's start", FramePace::dueAtOnce.count(), {0, 100}, {100, 200}},
      {"a clock of negative times", -1'000, {-1'000, -850}, {-900, -800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePace pace(frame, Nanoseconds(c.firstDue));
    EXPECT_EQ(pace.due().count(), c.firstDue);
    std::vector<Nanoseconds::rep> due;
    for (Nanoseconds::rep taken : c.taken) due.push_back(pace.frameTaken(Nanoseconds(taken)).count());
    EXPECT_EQ(due, c.due);
    EXPECT_EQ(pace.due().count(), c.due.back());
  }
}

// At the PC timer's pace the frame time is kept to the nanosecond, not rounded to a millisecond, and
// the grid adds no rounding of its own.
TEST(FramePace, TheGridIsOfTheExactFrameTime) {
  const Nanoseconds frame = frameTimeAt(defaultFramesPerSecond);
  EXPECT_EQ(frame.count(), 55'555'555);
  FramePace pace(frame, Nanoseconds::zero());
  for (int taken = 0; taken < defaultFramesPerSecond; ++taken) pace.frameTaken(pace.due());
  EXPECT_EQ(pace.due(), 18 * frame);
}

}  // namespace
}  // namespace cavedart::platform
