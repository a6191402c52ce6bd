// Games played on the scripted platform with their keyboard recorded, then replayed from the text alone:
// every page shown, every beep, the standard output and the exit status must come again.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/scripted/scripted_platform.hpp"
#include "platform/host_ended.hpp"
#include "recordings/flight_recorder.hpp"
#include "recordings/flight_replay.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/scripted_game.hpp"

namespace cavedart::platform::recording {
namespace {

using Step = ScriptedKeyboard::Step;

constexpr std::uint8_t down = 0x50;
constexpr std::uint8_t up = 0x48;
constexpr std::uint8_t upBreak = 0xC8;
constexpr std::uint8_t escape = 0x01;
constexpr std::int64_t frame_ns = 1'000'000'000 / 18;

const KeyStroke ctrlC{3, 0x2E};
const KeyStroke unknownExtendedKey{0, 0x99};

using tests::press;

void flyFramesThenEscape(ScriptedKeyboard& keyboard, int frames) {
  for (int frame = 1; frame < frames; ++frame) keyboard.addStep({});
  keyboard.addStep(press(escape));
}

// Flown on from the floor: up for ten frames, away from it, then on until Escape.
void flyOnThenEscape(ScriptedKeyboard& keyboard, int frames) {
  keyboard.addStep(press(up));
  for (int frame = 2; frame <= 10; ++frame) keyboard.addStep({});
  keyboard.addStep(press(upBreak));
  flyFramesThenEscape(keyboard, frames - 11);
}

// What a game showed and how it ended.
struct Seen {
  std::vector<ScriptedDisplay::Shown> pages;
  int beeps = 0;
  std::string output;
  int status = -1;
};

bool samePage(const ScriptedDisplay::Shown& a, const ScriptedDisplay::Shown& b) {
  return a.cells == b.cells && a.columns == b.columns && a.rows == b.rows &&
         a.colourEnabled == b.colourEnabled && a.cursor == b.cursor;
}

// The index of the first page that differs, or none.
std::optional<std::size_t> firstDifference(const std::vector<ScriptedDisplay::Shown>& a,
                                           const std::vector<ScriptedDisplay::Shown>& b) {
  for (std::size_t at = 0; at < std::min(a.size(), b.size()); ++at) {
    if (!samePage(a[at], b[at])) return at;
  }
  if (a.size() != b.size()) return std::min(a.size(), b.size());
  return std::nullopt;
}

int runGame(const Platform& platform) {
  try {
    return runProgram(platform, &flightLoop);
  } catch (const HostEnded& ended) {
    return ended.exitStatus;
  }
}

Seen seenOn(const ScriptedPlatform& host, int status) {
  return Seen{host.display.shown(), host.display.beeps(), host.streams.output(), status};
}

// Stands for a host whose frames are over at once; Escape comes at the given sample.
class PacingKeyboard final : public KeyboardDevice {
 public:
  explicit PacingKeyboard(std::optional<int> escapeAtSample = std::nullopt) : escapeAt_(escapeAtSample) {}
  std::uint8_t startScanByte() const override { return 0x9C; }
  void poll(KeyboardSink&) override {}
  void pollAtSample(KeyboardSink& sink) override {
    if (++samples_ == escapeAt_) sink.scanByte(escape);
  }
  void waitForInput() override { throw std::logic_error("a replay waited for the player's keys"); }
  int samples() const { return samples_; }

 private:
  std::optional<int> escapeAt_;
  int samples_ = 0;
};

// Down from the first sample and up from the 21st, away from the floor it crashes into in the 20th; key
// strokes handed over by the polls that follow a given sample, counted from 1 after it, as a host that
// reads its keys at every poll hands them over; Escape at the last sample.
class StrokesAtPolls final : public KeyboardDevice {
 public:
  struct Delivery {
    int sample;
    int poll;
    std::vector<KeyStroke> strokes;
  };
  StrokesAtPolls(std::vector<Delivery> deliveries, int escapeAtSample)
      : deliveries_(std::move(deliveries)), escapeAt_(escapeAtSample) {}
  std::uint8_t startScanByte() const override { return 0x9C; }
  void poll(KeyboardSink& sink) override {
    ++polls_;
    for (const Delivery& delivery : deliveries_) {
      if (delivery.sample != samples_ || delivery.poll != polls_) continue;
      for (const KeyStroke& stroke : delivery.strokes) sink.keyStroke(stroke);
    }
  }
  void pollAtSample(KeyboardSink& sink) override {
    ++samples_;
    polls_ = 0;
    if (samples_ == 1) sink.scanByte(down);
    if (samples_ == 21) sink.scanByte(up);
    if (samples_ == escapeAt_) sink.scanByte(escape);
    if (samples_ > escapeAt_) throw std::logic_error("sampled after Escape");
  }
  void waitForInput() override {
    if (++waits_ > 1000) throw std::logic_error("waited for keys that never come");
  }

 private:
  std::vector<Delivery> deliveries_;
  int waits_ = 0;
  int escapeAt_;
  int samples_ = 0;
  int polls_ = 0;
};

// Passes the scripted keyboard on, and ends the program from outside, as a signal would, at a sample.
class EndedAtSample final : public KeyboardDevice {
 public:
  EndedAtSample(KeyboardDevice& keyboard, int sample, int status)
      : keyboard_(keyboard), sample_(sample), status_(status) {}
  std::uint8_t startScanByte() const override { return keyboard_.startScanByte(); }
  void poll(KeyboardSink& sink) override { keyboard_.poll(sink); }
  void pollAtSample(KeyboardSink& sink) override {
    if (++samples_ == sample_) throw HostEnded{status_};
    keyboard_.pollAtSample(sink);
  }
  void waitForInput() override { keyboard_.waitForInput(); }

 private:
  KeyboardDevice& keyboard_;
  int sample_;
  int status_;
  int samples_ = 0;
};

struct Recorded {
  Seen seen;
  std::string text;
  std::uint64_t longestFlight = 0;
  std::optional<std::string> longestFlightText;
};

// Plays the scripted game with its keyboard recorded; a clock that moves 40 ms at every look.
Recorded record(const std::function<void(ScriptedPlatform&)>& script, std::optional<int> endedAtSample = {},
                std::size_t mostHeld_bytes = FlightRecorder::defaultMostHeld_bytes) {
  ScriptedPlatform host;
  script(host);
  EndedAtSample ending(host.keyboard, endedAtSample.value_or(-1), 143);
  std::int64_t clock_ms = 0;
  std::string text;
  FlightRecorder recorder(
      ending, host.streams, FlightRecorder::headerOf(ending, host.streams, "1.0.0", frame_ns),
      [&] { return clock_ms += 40; }, [&](std::string_view line) { text += line; }, mostHeld_bytes);
  const int status = runGame(Platform{host.display, recorder, recorder, host.traps});
  recorder.finish(status);
  return Recorded{seenOn(host, status), text, recorder.longestFlight(), recorder.longestFlightText()};
}

Flight flightOf(const std::string& text) {
  auto read = readFlight(text);
  if (auto* problem = std::get_if<FlightProblem>(&read)) {
    throw std::runtime_error("line " + std::to_string(problem->line) + ": " + problem->message);
  }
  return std::get<Flight>(std::move(read));
}

Seen replay(const std::string& text, PacingKeyboard& pacing) {
  const Flight flight = flightOf(text);
  ScriptedPlatform host;
  FlightReplay replaying(flight, pacing, host.streams);
  const int status = runGame(Platform{host.display, replaying, replaying, host.traps});
  return seenOn(host, status);
}

Seen replay(const std::string& text) {
  PacingKeyboard pacing;
  return replay(text, pacing);
}

struct GameCase {
  const char* name;
  std::function<void(ScriptedPlatform&)> script;
  int status;
  std::optional<int> endedAtSample;
};

const std::vector<GameCase> gameCases = {
    {"EscapeInFlight", [](ScriptedPlatform& host) { flyFramesThenEscape(host.keyboard, 12); }, 0, {}},
    {"CrashFlyOnThenEscape",
     [](ScriptedPlatform& host) {
       tests::scriptDescentToTheFloor(host.keyboard);
       tests::scriptAnswer(host.keyboard, "y");
       flyOnThenEscape(host.keyboard, 14);
     },
     0,
     {}},
    {"CrashThenN",
     [](ScriptedPlatform& host) {
       tests::scriptDescentToTheFloor(host.keyboard);
       tests::scriptAnswer(host.keyboard, "n");
     },
     0,
     {}},
    {"AnswerEditedInOneBatch",
     [](ScriptedPlatform& host) {
       tests::scriptDescentToTheFloor(host.keyboard);
       // typed ahead in one go, then edited: the batches the editor makes depend on what waits together
       host.keyboard.addStep(Step{{}, {{'x', 0}, {'y', 0}, {'z', 0}, {0, 0x47}, {0, 0x53}, {8, 0x0E}}});
       host.keyboard.addStep(Step{{}, {{0x07, 0x22}}});  // a beep
       tests::scriptAnswer(host.keyboard, "");
       flyOnThenEscape(host.keyboard, 12);
     },
     0,
     {}},
    {"BreakAtThePromptThenTheReturnPrompt",
     [](ScriptedPlatform& host) {
       tests::scriptDescentToTheFloor(host.keyboard);
       host.keyboard.addStep(Step{{}, {ctrlC}});
       host.keyboard.addCharacter(' ');
     },
     130,
     {}},
    {"KeysBehindAnUnknownKeyInTheCrashingFrameReachThePrompt",
     [](ScriptedPlatform& host) {
       tests::scriptDescentToTheFloor(host.keyboard, Step{{}, {unknownExtendedKey, {'n', 0x31}}});
       tests::scriptAnswer(host.keyboard, "");
     },
     0,
     {}},
    {"RedirectedInputReadToItsEnd",
     [](ScriptedPlatform& host) {
       host.streams.redirectInput("y\r\x1b[A" + std::string(300, '\0') + "n\r");
       host.streams.redirectOutput();
       host.keyboard.addStep({});
     },
     0,
     {}},
    {"EndedBySignalInFlight", [](ScriptedPlatform& host) { flyFramesThenEscape(host.keyboard, 40); }, 143,
     25},
    {"EndedBySignalAtThePrompt",
     [](ScriptedPlatform& host) {
       tests::scriptDescentToTheFloor(host.keyboard);
       tests::scriptAnswer(host.keyboard, "y");
       flyOnThenEscape(host.keyboard, 40);
     },
     143, 24},
};

class Replay : public testing::TestWithParam<GameCase> {};

TEST_P(Replay, ShowsEveryPageAgainAndEndsTheSameWay) {
  const Recorded original = record(GetParam().script, GetParam().endedAtSample);
  ASSERT_EQ(original.seen.status, GetParam().status) << original.text;
  const Seen again = replay(original.text);
  const std::optional<std::size_t> differs = firstDifference(original.seen.pages, again.pages);
  EXPECT_FALSE(differs) << "page " << *differs << " of " << original.seen.pages.size() << " differs\n"
                        << original.text;
  EXPECT_EQ(again.beeps, original.seen.beeps);
  EXPECT_EQ(again.output, original.seen.output);
  EXPECT_EQ(again.status, original.seen.status);
}

INSTANTIATE_TEST_SUITE_P(Games, Replay, testing::ValuesIn(gameCases), caseName);

TEST(Replay, StrokesComeAtThePollTheyCameAt) {
  // At the prompt after the crash in frame 20: typed in pieces that the editor batches as they come
  StrokesAtPolls keyboard({{20, 3, {{'a', 0}, {'b', 0}}},
                           {20, 4, {{'c', 0}}},
                           {20, 9, {{0, 0x47}, {'X', 0}}},
                           {20, 12, {{0, 0x53}}},
                           {20, 15, {{'\r', 0x1C}}},
                           {21, 1, {{0, 0x48}}},
                           {22, 2, {{'q', 0x10}}}},
                          24);
  ScriptedPlatform host;
  std::int64_t clock_ms = 0;
  std::string text;
  FlightRecorder recorder(
      keyboard, host.streams, FlightRecorder::headerOf(keyboard, host.streams, "1", frame_ns),
      [&] { return ++clock_ms; }, [&](std::string_view line) { text += line; });
  const int status = runGame(Platform{host.display, recorder, recorder, host.traps});
  recorder.finish(status);
  ASSERT_EQ(status, 0);
  const Seen again = replay(text);
  const std::optional<std::size_t> differs = firstDifference(host.display.shown(), again.pages);
  EXPECT_FALSE(differs) << "page " << *differs << " differs\n" << text;
  EXPECT_EQ(again.status, 0);
}

TEST(Replay, EscapeFromThePlayerStopsItWithStatusZero) {
  const Recorded original =
      record([](ScriptedPlatform& host) { flyFramesThenEscape(host.keyboard, 30); }, 20);
  ASSERT_EQ(original.seen.status, 143);
  PacingKeyboard pacing(10);
  const Seen stopped = replay(original.text, pacing);
  EXPECT_EQ(stopped.status, 0);
  ASSERT_LT(stopped.pages.size(), original.seen.pages.size());
  EXPECT_EQ(
      firstDifference(stopped.pages, {original.seen.pages.begin(),
                                      original.seen.pages.begin() + static_cast<long>(stopped.pages.size())}),
      std::nullopt);
}

TEST(Replay, AWaitAtThePromptLastsTheRecordedTimeInHostFrames) {
  const Recorded original = record([](ScriptedPlatform& host) {
    tests::scriptDescentToTheFloor(host.keyboard);
    tests::scriptAnswer(host.keyboard, "n");
  });
  // Each wait looks at the clock twice, 40 ms apart: two keys at the prompt make two waits of 40 ms,
  // under a frame each at 18 a second, and the first waits one frame (rounded up from 0.72).
  const Flight flight = flightOf(original.text);
  std::int64_t waited_ms = 0;
  for (FlightSteps steps(flight); const FlightStep* step = steps.current(); steps.advance()) {
    if (const Wait* wait = std::get_if<Wait>(step)) waited_ms += wait->wait_ms;
  }
  EXPECT_EQ(waited_ms, 80);
  PacingKeyboard pacing;
  replay(original.text, pacing);
  EXPECT_EQ(pacing.samples(), 20 + 2);
}

TEST(Replay, WaitsTooLongToAddUpStillLastUntilEscape) {
  const Recorded original = record([](ScriptedPlatform& host) {
    tests::scriptDescentToTheFloor(host.keyboard);
    tests::scriptAnswer(host.keyboard, "n");
  });
  // Ten of the longest waits in a row at the prompt: their sum in nanoseconds is far past what an
  // integer holds, and once overflowed the replay passed over the wait
  std::string text = original.text;
  const std::size_t wait = text.find("\nw ") + 1;
  std::string tenLongest;
  for (int time = 0; time < 10; ++time) tenLongest += "w 1000000000000\n";
  text.replace(wait, text.find('\n', wait) + 1 - wait, tenLongest);
  PacingKeyboard pacing(30);
  EXPECT_EQ(replay(text, pacing).status, 0);
  EXPECT_EQ(pacing.samples(), 30);
}

TEST(LongestFlight, IsTheGameUpToTheEndOfItsLongestFlight) {
  const Recorded original = record([](ScriptedPlatform& host) {
    tests::scriptDescentToTheFloor(host.keyboard);
    tests::scriptAnswer(host.keyboard, "y");
    flyOnThenEscape(host.keyboard, 12);
  });
  EXPECT_EQ(flightLengths(flightOf(original.text)), (std::vector<std::uint64_t>{20, 12}));
  EXPECT_EQ(original.longestFlight, 20u);
  const Flight kept = flightOf(original.longestFlightText.value());
  EXPECT_EQ(flightLengths(kept), std::vector<std::uint64_t>{20});
  // It replays to the crash, the prompt and its answer, and ends where the game flew on
  const Seen again = replay(original.longestFlightText.value());
  EXPECT_EQ(again.status, 0);
  ASSERT_LT(again.pages.size(), original.seen.pages.size());
  EXPECT_EQ(
      firstDifference(again.pages, {original.seen.pages.begin(),
                                    original.seen.pages.begin() + static_cast<long>(again.pages.size())}),
      std::nullopt);
  const std::string answer = "Play again?(y/n)y";
  const ScriptedDisplay::Shown& last = again.pages.back();
  std::string row22;
  for (int column = 12; column < 12 + static_cast<int>(answer.size()); ++column) {
    row22 += static_cast<char>(last.cells[21 * 40 + column - 1].character);
  }
  EXPECT_EQ(row22, answer) << "the answer typed at the prompt is part of it";
}

TEST(LongestFlight, EndedAtThePromptAfterItIsTheWholeGame) {
  const Recorded original = record([](ScriptedPlatform& host) {
    tests::scriptDescentToTheFloor(host.keyboard);
    tests::scriptAnswer(host.keyboard, "n");
  });
  EXPECT_EQ(original.longestFlight, 20u);
  EXPECT_EQ(original.longestFlightText, original.text);
}

TEST(LongestFlight, ALaterLongerFlightIsTheWholeGame) {
  const Recorded original = record([](ScriptedPlatform& host) {
    tests::scriptDescentToTheFloor(host.keyboard);
    tests::scriptAnswer(host.keyboard, "y");
    flyOnThenEscape(host.keyboard, 30);
  });
  EXPECT_EQ(original.longestFlight, 30u);
  EXPECT_EQ(original.longestFlightText, original.text);
}

void crashFlyOnThenEscape(ScriptedPlatform& host, int framesFlownOn) {
  tests::scriptDescentToTheFloor(host.keyboard);
  tests::scriptAnswer(host.keyboard, "y");
  flyOnThenEscape(host.keyboard, framesFlownOn);
}

struct HeldCase {
  const char* name;
  int framesFlownOn;  // after the first flight of 20 frames
  // the most the recorder holds, from the recording up to the first flight's cut
  std::function<std::size_t(std::size_t cut_bytes)> mostHeld;
  bool kept;
};

class LongestFlightHeld : public testing::TestWithParam<HeldCase> {};

// Only what the longest flight needs is held, and no more than the most: a longer flight past it is
// not kept (and the one before it is not the longest), while the whole recording still reaches the
// output.
TEST_P(LongestFlightHeld, UpToTheMostTheRecorderHolds) {
  const HeldCase& row = GetParam();
  const auto script = [&](ScriptedPlatform& host) { crashFlyOnThenEscape(host, row.framesFlownOn); };
  const Recorded whole = record(script);
  // Every game here has the same first flight and prompt: kept alone where the game flies on briefly
  const std::string firstFlight =
      record([](ScriptedPlatform& host) { crashFlyOnThenEscape(host, 1); }).longestFlightText.value();
  const std::size_t cut_bytes = firstFlight.size() - std::string_view("end 0\n").size();
  const Recorded held = record(script, {}, row.mostHeld(cut_bytes));
  EXPECT_EQ(held.text, whole.text);
  EXPECT_EQ(held.longestFlight, whole.longestFlight);
  if (row.kept) {
    EXPECT_EQ(held.longestFlightText, whole.longestFlightText);
  } else {
    EXPECT_EQ(held.longestFlightText, std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, LongestFlightHeld,
                         testing::Values(HeldCase{"AnEarlierLongestWithinTheMostIsKept", 12,
                                                  [](std::size_t cut) { return cut; }, true},
                                         HeldCase{"ALaterLongestPastTheMostIsNot", 30,
                                                  [](std::size_t cut) { return cut + 20; }, false},
                                         HeldCase{"AGameLongestFromItsStartPastTheMostIsNot", 12,
                                                  [](std::size_t) { return 100; }, false}),
                         caseName);

TEST(Replay, ARecordingOfAnotherGameIsAMismatchNamingItsLine) {
  const std::string text =
      "cavedart flight 1\nversion 1.0.0\nframe_ns 55555555\nstart 9c\ninput console\noutput console\n"
      "p 0 6e31\nend 0\n";
  try {
    replay(text);
    FAIL() << "replayed";
  } catch (const ReplayMismatch& mismatch) {
    EXPECT_EQ(mismatch.line(), 7);
    EXPECT_STREQ(
        mismatch.what(),
        "the game asked for a sample of the scan byte where the recording has key strokes at a poll: it "
        "was recorded from another game");
  }
}

}  // namespace
}  // namespace cavedart::platform::recording
