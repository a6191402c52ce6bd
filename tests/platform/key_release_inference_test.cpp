#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.hpp"
#include "tests/platform/key_sink_recorder.hpp"

namespace cavedart::platform::terminal {
namespace {

constexpr std::int64_t frame_ms = 55;  // the game samples the last scan byte about 18 times a second
constexpr std::uint8_t upMake = 0x48;

class LastScanByte final : public KeyboardSink {
 public:
  void scanByte(std::uint8_t byte) override { last = byte; }
  void keyStroke(const KeyStroke&) override {}
  std::uint8_t last = 0x9C;
};

struct Arrival {
  std::int64_t at_ms;
  std::string bytes;
};

struct Steering {
  int frames = 0;  // samples that saw the up arrow's make code
  int runs = 0;    // separate stretches of steering
  std::uint8_t lastByte = 0;
};

// Samples every frame from 0 to 3 s, feeding each arrival at its own time.
Steering steer(const std::vector<Arrival>& arrivals, bool releaseReporting) {
  LastScanByte keyboard;
  KeyDecoder decoder(keyboard);
  decoder.setReleaseReporting(releaseReporting);
  Steering steering;
  bool steered = false;
  auto next = arrivals.begin();
  for (std::int64_t sample_ms = 0; sample_ms <= 3000; sample_ms += frame_ms) {
    for (; next != arrivals.end() && next->at_ms <= sample_ms; ++next) {
      decoder.feed(bytesOf(next->bytes), next->at_ms);
    }
    decoder.advanceTo(sample_ms);
    bool steering_now = keyboard.last == upMake;
    if (steering_now) ++steering.frames;
    if (steering_now && !steered) ++steering.runs;
    steered = steering_now;
  }
  steering.lastByte = keyboard.last;
  return steering;
}

std::vector<Arrival> tap(std::int64_t at_ms) {
  return {{at_ms, "\x1b[A"}};
}

// A legacy terminal's held key: the press, then a repeat every interval once the delay is over, until
// the key goes up.
std::vector<Arrival> hold(std::int64_t press_ms, std::int64_t delay_ms, std::int64_t interval_ms,
                          std::int64_t release_ms) {
  std::vector<Arrival> arrivals = tap(press_ms);
  for (std::int64_t at_ms = press_ms + delay_ms; at_ms < release_ms; at_ms += interval_ms) {
    arrivals.push_back({at_ms, "\x1b[A"});
  }
  return arrivals;
}

std::vector<Arrival> operator+(std::vector<Arrival> first, const std::vector<Arrival>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(ReleaseInference, PressTimingsAndTheSteeringTheyGive) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    int minFrames;
    int maxFrames;
    int maxRuns;
  } cases[] = {
      {"a tap just after a sample", tap(5), 1, 1, 1},
      {"a tap between samples", tap(30), 1, 1, 1},
      {"a tap just before a sample", tap(53), 1, 2, 1},
      {"two taps", tap(100) + tap(400), 2, 4, 2},
      // steering runs on without a gap from the first repeat until at most two frames after the release
      {"held 1 s, 500 ms delay, 30 a second", hold(100, 500, 33, 1100), 9, 13, 2},
      {"held 2 s, 400 ms delay, 40 a second", hold(100, 400, 25, 2100), 29, 33, 2},
      {"held 2 s, 700 ms delay, 25 a second", hold(100, 700, 40, 2100), 23, 28, 2},
  };
  for (const Case& c : cases) {
    Steering steering = steer(c.arrivals, false);
    EXPECT_GE(steering.frames, c.minFrames) << c.name;
    EXPECT_LE(steering.frames, c.maxFrames) << c.name;
    EXPECT_LE(steering.runs, c.maxRuns) << c.name;
    EXPECT_EQ(steering.lastByte, 0xC8) << c.name << ": released at the end";
  }
}

TEST(ReleaseInference, ReportedReleasesSteerFromPressToRelease) {
  std::vector<Arrival> arrivals = {{100, "\x1b[A"}};
  for (std::int64_t at_ms = 600; at_ms < 1100; at_ms += 33) arrivals.push_back({at_ms, "\x1b[1;1:2A"});
  arrivals.push_back({1100, "\x1b[1;1:3A"});
  Steering steering = steer(arrivals, true);
  EXPECT_EQ(steering.frames, 18);  // the samples from 110 to 1045 ms
  EXPECT_EQ(steering.runs, 1);
  EXPECT_EQ(steering.lastByte, 0xC8);
}

}  // namespace
}  // namespace cavedart::platform::terminal
