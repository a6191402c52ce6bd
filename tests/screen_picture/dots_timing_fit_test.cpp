// The blink phases at the PC's rates, and where the picture goes in a window.
#include <gtest/gtest.h>

#include <chrono>

#include "screen_picture/picture_fit.hpp"

namespace cavedart::platform::dots {
namespace {

using std::chrono::nanoseconds;

// The start of retrace n of 70 a second, rounded up to a whole nanosecond.
nanoseconds retrace(long long n) {
  // Whole seconds are split off first, because n times a billion would overflow 64 bits for the
  // case ten years on. Adding 69 before dividing by 70 rounds up: retrace 8 starts at 114,285,715
  // ns, not 114,285,714.
  return std::chrono::seconds(n / 70) + nanoseconds((n % 70 * 1'000'000'000 + 69) / 70);
}

TEST(BlinkPhase, TextAndCursorAtTheirRates) {
  struct Case {
    const char* name;
    nanoseconds at;
    BlinkPhase phase;
  };
  // The phase holds the text first, then the cursor. The cursor changes every 8 retraces and the
  // text every 16, so the pattern repeats after 32. The retraces of 3652 days are a multiple of
  // 32, which puts the case ten years on at retrace 24 of the pattern.
  const Case cases[] = {
      {"the start: both on", nanoseconds(0), BlinkPhase{true, true}},
      {"just before retrace 8", retrace(8) - nanoseconds(1), BlinkPhase{true, true}},
      {"retrace 8: the cursor off", retrace(8), BlinkPhase{true, false}},
      {"retrace 16: the text off, the cursor on", retrace(16), BlinkPhase{false, true}},
      {"retrace 24: both off", retrace(24), BlinkPhase{false, false}},
      {"retrace 32: both on again", retrace(32), BlinkPhase{true, true}},
      {"ten years on", retrace(70LL * 86400 * 3652 + 24), BlinkPhase{false, false}},
      {"before the start: as at the start", nanoseconds(-5), BlinkPhase{true, true}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(blinkPhaseAt(test.at), test.phase);
  }
}

TEST(BlinkPhase, TheNextChangeIsTheFirstMomentOfTheNextPhase) {
  EXPECT_EQ(nextBlinkChange(nanoseconds(0)), retrace(8));
  EXPECT_EQ(nextBlinkChange(retrace(8) - nanoseconds(1)), retrace(8));
  EXPECT_EQ(nextBlinkChange(retrace(8)), retrace(16));
  EXPECT_EQ(nextBlinkChange(nanoseconds(-1)), retrace(8));
  // The step is about half a retrace, so each phase of 8 retraces is sampled many times, at
  // changing offsets, over more than six full patterns.
  for (nanoseconds at{0}; at < std::chrono::seconds(3); at += nanoseconds(7'777'777)) {
    nanoseconds next = nextBlinkChange(at);
    ASSERT_GT(next, at);
    ASSERT_NE(blinkPhaseAt(next), blinkPhaseAt(at)) << at.count();
    // Together with the check above, this pins the change to the exact nanosecond: the old phase
    // still holds one nanosecond earlier.
    ASSERT_EQ(blinkPhaseAt(next - nanoseconds(1)), blinkPhaseAt(at)) << at.count();
  }
}

TEST(PictureFit, WholeMultiplesWhereTheyFitElseTheLargestAtTheShape) {
  // At one pixel a dot the 656 x 358 dots show as 656 x 491 pixels
  struct Case {
    const char* name;
    int width;
    int height;
    DotRect expected;
  };
  // Centring rounds down: 600 - 491 leaves 109 rows, and the picture starts at row 54. At 1967
  // pixels three times 656 is one too many, so the picture drops to twice its size and starts at
  // column 327.
  const Case cases[] = {
      {"exactly once", 656, 491, DotRect{0, 0, 656, 491}},
      {"once, centred", 800, 600, DotRect{72, 54, 656, 491}},
      {"twice", 1312, 982, DotRect{0, 0, 1312, 982}},
      {"twice on a full HD screen", 1920, 1080, DotRect{304, 49, 1312, 982}},
      {"three times needs its last pixel", 1968, 1473, DotRect{0, 0, 1968, 1473}},
      {"a pixel short of three times", 1967, 1473, DotRect{327, 245, 1312, 982}},
      {"four times on a 4K screen", 3840, 2160, DotRect{608, 98, 2624, 1964}},
      {"a pixel too narrow for once", 655, 491, DotRect{0, 0, 655, 490}},
      {"a pixel too low for once", 656, 490, DotRect{0, 0, 655, 490}},
      {"smaller: as wide as it is", 640, 480, DotRect{0, 0, 640, 479}},
      {"tall and narrow", 320, 1000, DotRect{0, 380, 320, 239}},
      {"wide and low", 2000, 300, DotRect{799, 0, 401, 300}},
      {"nothing", 0, 0, DotRect{}},
      {"a negative size", -5, 100, DotRect{}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(fitPicture(test.width, test.height), test.expected);
  }
}

}  // namespace
}  // namespace cavedart::platform::dots
