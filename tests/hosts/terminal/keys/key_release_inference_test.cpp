#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/keys/key_decoder.hpp"
#include "keyboard/pc_keyboard/input_queue.hpp"
#include "tests/support/key_sink_recorder.hpp"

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
  int framesAfterRelease = 0;  // samples that saw the make at or after release_ms
};

// Samples every frame from sample_phase_ms to 3 s, feeding each arrival at its own time. Inferred
// releases go through the input queue as in the host, which keeps a tap's make for the next sample;
// reported ones straight to the sample (the queue's rule for a repeat and its release in one frame
// is tested with the queue).
Steering steer(const std::vector<Arrival>& arrivals, bool releaseReporting, std::int64_t sample_phase_ms = 0,
               std::int64_t release_ms = 1 << 30) {
  InputQueue queue;
  LastScanByte keyboard;
  KeyDecoder decoder(releaseReporting ? static_cast<KeyboardSink&>(keyboard) : queue);
  decoder.setReleaseReporting(releaseReporting);
  Steering steering;
  bool steered = false;
  auto next = arrivals.begin();
  for (std::int64_t sample_ms = sample_phase_ms; sample_ms <= 3000; sample_ms += frame_ms) {
    for (; next != arrivals.end() && next->at_ms <= sample_ms; ++next) {
      decoder.feed(bytesOf(next->bytes), next->at_ms);
      if (std::optional<std::int64_t> due_ms = decoder.deadline_ms(); due_ms && *due_ms <= next->at_ms) {
        decoder.advanceTo(next->at_ms);  // as the host does after every read
      }
    }
    decoder.advanceTo(sample_ms);
    queue.deliverAtSample(keyboard);
    bool steering_now = keyboard.last == upMake;
    if (steering_now) ++steering.frames;
    if (steering_now && !steered) ++steering.runs;
    if (steering_now && sample_ms >= release_ms) ++steering.framesAfterRelease;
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

// As hold(), each repeat late by the next of lateness_ms in turn.
std::vector<Arrival> unevenHold(std::int64_t press_ms, std::int64_t delay_ms, std::int64_t interval_ms,
                                std::int64_t release_ms, const std::vector<std::int64_t>& lateness_ms) {
  std::vector<Arrival> arrivals = hold(press_ms, delay_ms, interval_ms, release_ms);
  for (std::size_t index = 1; index < arrivals.size(); ++index) {
    arrivals[index].at_ms += lateness_ms[index % lateness_ms.size()];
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

// xterm sent a tap that moved the ship two cells in 2 of 24
TEST(ReleaseInference, ATapMovesOneCellWhereverItFallsInTheFrame) {
  for (std::int64_t phase_ms = 0; phase_ms < frame_ms; ++phase_ms) {
    Steering steering = steer(tap(1100 + phase_ms), false);
    EXPECT_EQ(steering.frames, 1) << "a tap " << phase_ms << " ms after a sample";
    EXPECT_EQ(steering.lastByte, 0xC8);
  }
}

// Let go anywhere between two repeats and whatever the phase of the samples, the ship stops within a
// frame (in xterm it stopped two frames late), or two where the repeats are almost a frame apart, and
// never stops while the key is held.
TEST(ReleaseInference, LetGoTheShipStopsWithinAFrame) {
  struct Case {
    const char* name;
    std::int64_t delay_ms;
    std::int64_t interval_ms;
    std::vector<std::int64_t> lateness_ms;
    int maxFramesLate;
  } cases[] = {
      {.name = "xterm as measured: 660 ms, then 25 a second",
       .delay_ms = 660,
       .interval_ms = 40,
       .lateness_ms = {0, 1, 0},
       .maxFramesLate = 1},
      {.name = "a quick keyboard: 250 ms, then 30 a second",
       .delay_ms = 250,
       .interval_ms = 33,
       .lateness_ms = {0},
       .maxFramesLate = 1},
      {.name = "40 a second", .delay_ms = 400, .interval_ms = 25, .lateness_ms = {0}, .maxFramesLate = 1},
      {.name = "20 a second", .delay_ms = 500, .interval_ms = 50, .lateness_ms = {0}, .maxFramesLate = 2},
      {.name = "repeats up to 10 ms late",
       .delay_ms = 600,
       .interval_ms = 40,
       .lateness_ms = {0, 10, 3, 0, 10, 6},
       .maxFramesLate = 2},
  };
  for (const Case& c : cases) {
    for (std::int64_t release_ms = 1500; release_ms < 1500 + c.interval_ms; ++release_ms) {
      for (std::int64_t sample_phase_ms : {0, 20, 40}) {
        SCOPED_TRACE(std::string(c.name) + ": let go at " + std::to_string(release_ms) +
                     " ms, samples from " + std::to_string(sample_phase_ms) + " ms");
        Steering steering = steer(unevenHold(100, c.delay_ms, c.interval_ms, release_ms, c.lateness_ms),
                                  false, sample_phase_ms, release_ms);
        EXPECT_LE(steering.framesAfterRelease, c.maxFramesLate);
        EXPECT_LE(steering.runs, 2);  // the press, then the repeats without a gap
        EXPECT_EQ(steering.lastByte, 0xC8);
        if (::testing::Test::HasFailure()) return;
      }
    }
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
