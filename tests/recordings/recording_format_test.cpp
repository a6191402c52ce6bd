#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "recordings/flight_reader.hpp"
#include "recordings/flight_writer.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/flight_rewrite.hpp"

namespace cavedart::platform::recording {
namespace {

// Has to agree with what FlightWriter gives for defaultHeader(), since the writer tests put it
// before each expected body. A line added or removed here moves the line numbers expected further
// down.
constexpr std::string_view header =
    "cavedart flight 1\n"
    "version 1.0.0\n"
    "frame_ns 55555555\n"
    "start 9c\n"
    "input console\n"
    "output console\n";

// In the text a stroke is its character and scan code in two hex digits each, with + where the
// third field is true: these four are 0048, e048+, 6e31 and 0d1c.
const KeyStroke upStroke{0, 0x48, false};
const KeyStroke greyUpStroke{0xE0, 0x48, true};
const KeyStroke letterN{'n', 0x31, false};
const KeyStroke enter{'\r', 0x1C, false};

// Sets the version alone; the other values are FlightHeader's defaults and must match the text
// above.
FlightHeader defaultHeader() {
  return FlightHeader{.programVersion = "1.0.0"};
}

struct WriterCase {
  const char* name;
  // Has to call end() itself, as written() adds no 'end' line.
  std::function<void(FlightWriter&)> play;
  std::string body;  // what follows the header
};

std::string written(const WriterCase& row) {
  std::string text;
  FlightWriter writer(defaultHeader(), [&](std::string_view line) { text += line; });
  row.play(writer);
  return text;
}

void samples(FlightWriter& writer, std::uint8_t byte, int count) {
  for (int time = 0; time < count; ++time) writer.sample(Sample{byte, {}});
}

const std::vector<WriterCase> writerCases = {
    {"AStillRunIsOneLetterAndItsCount",
     [](FlightWriter& w) {
       samples(w, 0x9C, 40);
       w.end(0);
     },
     "d a 9c\nf a40\nend 0\n"},
    {"EachSampleIsDefinedOnceAndReused",
     [](FlightWriter& w) {
       // Letters go out in order of first use: a for 9c, b for 48, c for 01. The return to 9c
       // takes a again without a second 'd' line, and a run of one carries no count.
       samples(w, 0x9C, 3);
       samples(w, 0x48, 2);
       samples(w, 0x9C, 1);
       samples(w, 0x01, 1);
       w.end(0);
     },
     "d a 9c\nd b 48\nd c 01\nf a3b2ac\nend 0\n"},
    {"StrokesBelongToTheirSample",
     [](FlightWriter& w) {
       // Samples are the same only if byte and strokes both match, so the third, with one stroke
       // more, gets the letter b.
       w.sample(Sample{0x48, {upStroke}});
       w.sample(Sample{0x48, {upStroke}});
       w.sample(Sample{0x48, {upStroke, greyUpStroke}});
       w.sample(Sample{0x48, {upStroke}});
       w.end(143);
     },
     "d a 48 0048\nd b 48 0048 e048+\nf a2ba\nend 143\n"},
    {"TheSameStrokeInARowIsOneWordWithACount",
     [](FlightWriter& w) {
       // Only neighbours are joined: the three grey strokes become x3, but they part the two 0048,
       // which are each written out.
       w.sample(Sample{0x48, {upStroke, greyUpStroke, greyUpStroke, greyUpStroke, upStroke}});
       const std::vector<KeyStroke> flood(1800, letterN);
       w.poll(flood);
       w.waited(1);
       w.poll(std::vector<KeyStroke>(mostStrokes, enter));
       w.end(0);
     },
     "d a 48 0048 e048+x3 0048\nf a\np 0 6e31x1800\nw 1\np 0 0d1cx4096\nend 0\n"},
    {"APollCountsTheEmptyPollsSinceTheLastSample",
     [](FlightWriter& w) {
       // The number after 'p' counts polls that brought nothing. The wait does not reset it: two
       // empty polls before and one after give 'p 3'. A poll with strokes does, so the next is 'p
       // 0'.
       samples(w, 0x9C, 2);
       w.poll({});
       w.poll({});
       w.waited(400);
       w.poll({});
       const KeyStroke typed[] = {letterN};
       w.poll(typed);
       w.waited(20);
       const KeyStroke ended[] = {enter};
       w.poll(ended);
       w.end(0);
     },
     "d a 9c\nf a2\nw 400\np 3 6e31\nw 20\np 0 0d1c\nend 0\n"},
    {"AWaitOfNoTimeStillEndsTheFlight",
     [](FlightWriter& w) {
       samples(w, 0x9C, 1);
       // Must be written even at 0 ms, because a wait ends the flight; without it the two samples
       // would join as 'f a2'.
       w.waited(0);
       samples(w, 0x9C, 1);
       w.end(0);
     },
     "d a 9c\nf a\nw 0\nf a\nend 0\n"},
    {"RedirectedInputIsBytesWithRuns",
     [](FlightWriter& w) {
       samples(w, 0x9C, 1);
       for (char c : std::string("y\r")) w.inputByte(static_cast<std::uint8_t>(c));
       // A long repeat shrinks to '00x300', while the two n below stay '6e6e', which is no longer
       // than '6ex2'.
       for (int time = 0; time < 300; ++time) w.inputByte(0);
       w.inputByte('n');
       w.inputByte('n');
       w.inputEnd();
       w.end(0);
     },
     "d a 9c\nf a\ni 790d 00x300 6e6e\ni end\nend 0\n"},
    {"AKeyAndWaitThatComeAgainAreOneLine",
     [](FlightWriter& w) {
       // Each pass gives the same 'p 1 6e31' and 'w 3'. The first is written out and the other
       // four become 'again 4'.
       for (int time = 0; time < 5; ++time) {
         w.poll({});
         const KeyStroke typed[] = {letterN};
         w.poll(typed);
         w.waited(3);
       }
       w.end(0);
     },
     "p 1 6e31\nw 3\nagain 4\nend 0\n"},
    {"ALongFloodIsAnAgainLineEveryThousand",
     [](FlightWriter& w) {
       // The first pair is written out, which leaves 2500 repeats: 1000, 1000 and 500.
       for (int time = 0; time < 2501; ++time) {
         const KeyStroke typed[] = {letterN};
         w.poll(typed);
         w.waited(0);
       }
       w.end(0);
     },
     "p 0 6e31\nw 0\nagain 1000\nagain 1000\nagain 500\nend 0\n"},
    {"OnlyTheVeryPollAndWaitComeAgain",
     [](FlightWriter& w) {
       // Repeats are matched on a poll and its wait together. The second pair equals the first and
       // becomes 'again 1'; the third has another wait and is written out, and the fourth repeats
       // it. The fifth poll is followed by a sample, so it cannot be folded, and the pair after
       // that sample is written out because 'again' must follow its pair directly.
       const KeyStroke typed[] = {letterN};
       w.poll(typed);
       w.waited(3);
       w.poll(typed);
       w.waited(3);
       w.poll(typed);
       w.waited(4);
       w.poll(typed);
       w.waited(4);
       w.poll(typed);
       samples(w, 0x9C, 1);
       w.poll(typed);
       w.waited(4);
       w.end(0);
     },
     "p 0 6e31\nw 3\nagain 1\np 0 6e31\nw 4\nagain 1\np 0 6e31\nd a 9c\nf a\np 0 6e31\nw 4\nend 0\n"},
    {"WaitsTooLongToAddUpStopAtTheLongest",
     [](FlightWriter& w) {
       samples(w, 0x9C, 1);
       // Waits in a row are added into one line. The sum stays at 1000000000000, the highest a 'w'
       // line may carry, so that the reader takes it back.
       for (int time = 0; time < 10; ++time) w.waited(longestWait_ms);
       w.end(0);
     },
     "d a 9c\nf a\nw 1000000000000\nend 0\n"},
    {"ALongStillRunIsWrittenAboutEveryMinute",
     [](FlightWriter& w) {
       // A run is put out at 1000 samples without waiting for a change; at 55555555 ns a frame
       // that is about 55.6 seconds.
       samples(w, 0x9C, 2500);
       w.end(0);
     },
     "d a 9c\nf a1000\nf a1000\nf a500\nend 0\n"},
};

// gtest registers the parameterised tests as Cases/Writer, so the plain TEST(Writer, ...) tests
// below form a separate suite and need no fixture.
class Writer : public testing::TestWithParam<WriterCase> {};

TEST_P(Writer, WritesTheStepsAsLines) {
  EXPECT_EQ(written(GetParam()), std::string(header) + GetParam().body);
}

TEST_P(Writer, WhatItWritesReadsBackAsTheSameSteps) {
  const std::string text = written(GetParam());
  const auto read = readFlight(text);
  // The message is evaluated only when the check fails, so std::get does not throw on a good read.
  ASSERT_TRUE(std::holds_alternative<Flight>(read)) << std::get<FlightProblem>(read).message;
  const Flight& flight = std::get<Flight>(read);
  EXPECT_EQ(flight.header, defaultHeader());
  // Written again from what was read, the steps give the very same text
  const std::string again = test_support::rewritten(flight);
  EXPECT_EQ(again, text);
}

INSTANTIATE_TEST_SUITE_P(Cases, Writer, testing::ValuesIn(writerCases), caseName);

// There are 52 letters, a to z and A to Z, and bytes 1 to 52 take them all. Byte 53, hex 35, then
// takes a, whose sample was used longest ago, through a new 'd a 35'. The repeat of 53 and the
// return to 2 must still read back right.
TEST(Writer, FiftyThreeSamplesReuseTheLetterUsedLongestAgo) {
  std::string text;
  FlightWriter writer(defaultHeader(), [&](std::string_view line) { text += line; });
  for (int byte = 1; byte <= 53; ++byte) writer.sample(Sample{static_cast<std::uint8_t>(byte), {}});
  writer.sample(Sample{53, {}});
  writer.sample(Sample{2, {}});
  writer.end(0);
  const Flight flight = std::get<Flight>(readFlight(text));
  std::vector<int> bytes;
  // Opens each run into one entry a sample, since 53 twice in a row may be one step with a count
  // of 2.
  for (FlightSteps steps(flight); const FlightStep* step = steps.current(); steps.advance()) {
    const Samples& run = std::get<Samples>(*step);
    for (std::uint32_t time = 0; time < run.count; ++time) bytes.push_back(run.sample.scanByte);
  }
  ASSERT_EQ(bytes.size(), 55u);
  EXPECT_EQ(bytes[52], 53);
  EXPECT_EQ(bytes[53], 53);
  EXPECT_EQ(bytes[54], 2);
  EXPECT_NE(text.find("d a 35\n"), std::string::npos) << "the 53rd sample takes the letter of the first";
}

TEST(Writer, StopsShortOfTheMostARecordingMayHoldAndItReadsBack) {
  std::string text;
  FlightWriter writer(defaultHeader(), [&](std::string_view line) { text += line; });
  // Polls of a full keyboard queue, each stroke and each poll different from the one before: a long
  // line each
  std::vector<KeyStroke> strokes(mostStrokes);
  // poll wraps after 255 and the characters repeat every 256 strokes, but neighbours still differ,
  // so neither an xN count nor an 'again' line shortens the text.
  for (std::uint8_t poll = 0; !writer.full(); ++poll) {
    for (std::size_t at = 0; at < strokes.size(); ++at) {
      strokes[at] = KeyStroke{static_cast<std::uint8_t>(at), poll, false};
    }
    writer.poll(strokes);
    writer.waited(1);
  }
  // Has to work on a full writer too: without its 'end' line the recording would read as cut
  // short.
  writer.end(0);
  EXPECT_LE(text.size(), longestRecording_bytes);
  // A stroke takes 5 bytes, a space and four hex digits, so 4096 of them take 20480. Stopping
  // within two such polls of the limit, 40960 bytes, shows that the writer does not give up early.
  EXPECT_GT(text.size(), longestRecording_bytes - 2 * 5 * strokes.size());
  const auto read = readFlight(text);
  ASSERT_TRUE(std::holds_alternative<Flight>(read)) << std::get<FlightProblem>(read).message;
}

TEST(Writer, StopsBeforeMoreStrokesAtOnceThanTheKeyboardHolds) {
  std::string text;
  FlightWriter writer(defaultHeader(), [&](std::string_view line) { text += line; });
  samples(writer, 0x9C, 3);
  // One stroke too many makes the writer full: this poll is dropped whole, and so are the wait and
  // samples after it, but end() still writes its line.
  writer.poll(std::vector<KeyStroke>(mostStrokes + 1, letterN));
  writer.waited(1);
  samples(writer, 0x9C, 3);
  writer.end(0);
  EXPECT_TRUE(writer.full());
  EXPECT_EQ(text, std::string(header) + "d a 9c\nf a3\nend 0\n");
}

TEST(Reader, TakesTheHeaderAndOlderLineEndings) {
  const auto read = readFlight(
      "cavedart flight 1\r\nversion 0.9 beta\r\nframe_ns 1000000\r\nstart 00\r\ninput redirected\r\n"
      "output redirected\r\nd a 01\r\nf a\r\nend 130\r\n");
  ASSERT_TRUE(std::holds_alternative<Flight>(read)) << std::get<FlightProblem>(read).message;
  const Flight& flight = std::get<Flight>(read);
  // Each value differs from the default header, so a field left unread would show. The version
  // keeps its space but not the carriage return.
  EXPECT_EQ(flight.header, (FlightHeader{"0.9 beta", 1'000'000, 0, true, true}));
  EXPECT_EQ(flight.endStatus, 130);
  FlightSteps steps(flight);
  EXPECT_EQ(steps.line(), 8);
  steps.advance();
  EXPECT_EQ(steps.current(), nullptr);
}

TEST(Reader, AFloodWrittenAsALineForEachKeyReadsAndWritesAgainAsOne) {
  std::string flood = std::string(header) + "d a 9c\nf a\n";
  for (int time = 0; time < 3; ++time) flood += "p 0 6131\nw 0\n";
  flood += "end 0\n";
  const auto read = readFlight(flood);
  ASSERT_TRUE(std::holds_alternative<Flight>(read)) << std::get<FlightProblem>(read).message;
  EXPECT_EQ(test_support::rewritten(std::get<Flight>(read)),
            std::string(header) + "d a 9c\nf a\np 0 6131\nw 0\nagain 2\nend 0\n");
}

TEST(Reader, AnAgainLineRepeatsThePollAndWaitOnItsOwnLine) {
  const Flight flight =
      std::get<Flight>(readFlight(std::string(header) + "d a 9c\nf a\np 2 6131\nw 5\nagain 2\nend 0\n"));
  std::vector<std::pair<FlightStep, int>> steps;
  for (FlightSteps walk(flight); const FlightStep* step = walk.current(); walk.advance()) {
    steps.emplace_back(*step, walk.line());
  }
  const Poll typed{2, {KeyStroke{'a', 0x31, false}}};
  const std::vector<std::pair<FlightStep, int>> expected = {{Samples{Sample{0x9C, {}}, 1}, 8},
                                                            {typed, 9},
                                                            {Wait{5}, 10},
                                                            {typed, 11},
                                                            {Wait{5}, 11},
                                                            {typed, 11},
                                                            {Wait{5}, 11}};
  EXPECT_EQ(steps, expected);
}

TEST(Reader, FlightsAreTheFramesBetweenWaits) {
  // The first 'f' line holds twelve samples but counts as seven, as the five with scan byte 00 in
  // front are left out. Two waits in a row make one break with no empty flight between them, and
  // the wait of 0 ms parts 3 from 40.
  const Flight flight = std::get<Flight>(
      readFlight(std::string(header) + "d a 00\nd b 9c\nf a5b7\nw 10\nw 3\nf b3\nw 0\nf b40\nend 0\n"));
  EXPECT_EQ(flightLengths(flight), (std::vector<std::uint64_t>{7, 3, 40}));
}

// Recordings made to strain the reader, that it reads whole, in memory in proportion to their text.
struct StrainCase {
  const char* name;
  std::string text;
  std::vector<std::uint64_t> flights;
};

std::string strokes(int count) {
  std::string text;
  for (int stroke = 0; stroke < count; ++stroke) text += " 0048";
  return text;
}

std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int time = 0; time < times; ++time) all += text;
  return all;
}

// Two runs of 4294967295 add up to 8589934590, past 32 bits, hence the 64-bit lengths. Ten of the
// longest waits are still one break between two flights of one frame. 'again' repeats a poll and a
// wait, which hold no samples, so even the most repeats leave a single flight of 1.
const std::vector<StrainCase> strainCases = {
    {"AByteOrderMarkBefore", "\xEF\xBB\xBF" + std::string(header) + "d a 9c\nf a5\nend 0\n", {5}},
    {"ALongLineOfOneLetter",
     std::string(header) + "d a 9c\nf " + std::string(1'000'000, 'a') + "\nend 0\n",
     {1'000'000}},
    {"TwoLettersOfManyStrokesInTurn",
     std::string(header) + "d a 48" + strokes(100) + "\nd b 50" + strokes(100) + "\nf " +
         repeated("ab", 500'000) + "\nend 0\n",
     {1'000'000}},
    {"AllTheStrokesTheKeyboardHoldsInEachLetter",
     [] {
       std::string text = std::string(header);
       // A string_view leaves out the literal's closing zero byte, which a loop over the literal
       // itself would take as a 53rd letter.
       for (char letter : std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
         text += std::string("d ") + letter + " 48 0048x4096\n";
       }
       return text + "f aZ\np 0 6e31x4096\nw 0\nagain 3\nend 0\n";
     }(),
     {2}},
    {"TheLongestCounts",
     std::string(header) + "d a 9c\nd b 48\nf a4294967295b4294967295\nend 0\n",
     {8'589'934'590}},
    {"WaitsTooLongToAddUp",
     std::string(header) + "d a 9c\nf a\n" + repeated("w 1000000000000\n", 10) + "f a\nend 0\n",
     {1, 1}},
    {"AnAgainOfTheMostTimes",
     std::string(header) + "d a 9c\nf a\np 0 6131\nw 0\nagain 4294967295\nend 0\n",
     {1}},
    {"ALongLineOfInputBytes",
     std::string(header) + "d a 9c\nf a\ni " + repeated("00", 500'000) + " 6ex4294967295\ni end\nend 0\n",
     {1}},
};

class Strain : public testing::TestWithParam<StrainCase> {};

TEST_P(Strain, ReadsWhole) {
  const auto read = readFlight(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<Flight>(read)) << std::get<FlightProblem>(read).message;
  EXPECT_EQ(flightLengths(std::get<Flight>(read)), GetParam().flights);
}

INSTANTIATE_TEST_SUITE_P(Cases, Strain, testing::ValuesIn(strainCases), caseName);

struct BrokenCase {
  const char* name;
  std::string text;
  int line;
  // Compared whole. A quoted word is cut at 48 bytes, but not inside a character: 47 q and a
  // two-byte é make 49, so that quote stops at 47.
  std::string message;
};

// Counts of strokes start at 2, since a lone stroke is written without one, while counts of frames
// start at 1. In the row past the longest recording the size is reported, not the empty first
// line.
const std::vector<BrokenCase> brokenCases = {
    {"Empty", "", 1, "this is not a cavedart flight recording"},
    {"SomethingElse", "P6\n640 344\n", 1, "this is not a cavedart flight recording"},
    {"NewerFormat", "cavedart flight 2\n", 1, "a recording of format 2, newer than this program reads (1)"},
    {"FormatNotANumber", "cavedart flight one\n", 1,
     "'one' is not a format number (a whole number from 1 to 2147483647)"},
    // A CR more than the line end once rewrote as one fewer each time
    {"VersionEndingInSeveralCRs", "cavedart flight 1\nversion 1.0\r\r\r\nframe_ns 55555555\n", 2,
     "the version holds a control character"},
    {"VersionWithATab", "cavedart flight 1\nversion 1.0\tbeta\n", 2, "the version holds a control character"},
    {"HeaderCutShort", "cavedart flight 1\nversion 1.0.0\n", 3, "the header wants 'frame_ns ...' here"},
    {"PaceOutOfRange", "cavedart flight 1\nversion 1\nframe_ns 5\n", 3,
     "'5' is not a frame time in nanoseconds (a whole number from 1000000 to 1000000000)"},
    {"BadStartByte", "cavedart flight 1\nversion 1\nframe_ns 55555555\nstart 9g\n", 4,
     "'9g' is not a scan byte (two hex digits)"},
    {"BadRedirection", std::string(header).replace(header.find("input console"), 13, "input pipe"), 5,
     "'input' is 'console' or 'redirected', not 'pipe'"},
    {"NoEndLine", std::string(header) + "d a 9c\nf a40\n", 9,
     "the recording stops before its 'end' line: it was cut short"},
    {"CutInTheMiddleOfALine", std::string(header) + "d a 9c\nf a4", 8,
     "the recording stops inside this line: it was cut short"},
    {"CutInTheEndLine", std::string(header) + "d a 9c\nf a4\nend 13", 9,
     "the recording stops inside this line: it was cut short"},
    {"CutInTheFirstLine", "cavedart flight 1", 1, "the recording stops inside this line: it was cut short"},
    {"CutInTheHeader", "cavedart flight 1\nversion 1.0", 2,
     "the recording stops inside this line: it was cut short"},
    {"LineEndsOfCarriageReturnsAlone",
     "cavedart flight 1\rversion 1.0.0\rframe_ns 55555555\rstart 9c\rinput console\routput console\rend 0\r",
     1, "its lines end in a carriage return alone, where a recording's end in a line feed"},
    {"ALongWordIsQuotedInPart", std::string(header) + "d a 9c\nf a" + std::string(1'000'000, '9') + "\n", 8,
     "'" + std::string(48, '9') + "…' is not a count of frames (a whole number from 1 to 4294967295)"},
    {"AQuoteIsNotCutInsideACharacter", std::string(header) + std::string(47, 'q') + "é 1\n", 7,
     "'" + std::string(47, 'q') + "…' begins no line of a recording"},
    {"ControlBytesAndBytesThatAreNoUtf8AreQuotedAsHex", std::string(header) + "q\x1b[2J\xc2\x9b\xff é\n", 7,
     "'q\\x1b[2J\\xc2\\x9b\\xff' begins no line of a recording"},
    {"LongerThanARecordingMayBe", std::string(longestRecording_bytes + 1, '\n'),
     int(longestRecording_bytes) + 1, "the recording goes on past 67108864 bytes, the most one may hold"},
    {"MoreStrokesThanTheKeyboardHolds", std::string(header) + "p 0 0048x4096 6e31\n", 7,
     "more than 4096 key strokes at once, more than the keyboard holds"},
    {"ACountOfStrokesPastWhatTheKeyboardHolds", std::string(header) + "d a 48 0048x4097\n", 7,
     "'4097' is not a count of key strokes (a whole number from 2 to 4096)"},
    {"ACountOfOneStroke", std::string(header) + "d a 48 0048+x1\n", 7,
     "'1' is not a count of key strokes (a whole number from 2 to 4096)"},
    {"AgainWithoutAPollAndWait", std::string(header) + "d a 9c\nf a\nw 5\nagain 2\n", 10,
     "'again' follows a 'p' line and its 'w' line, or another 'again'"},
    {"AgainAfterAnotherLine", std::string(header) + "p 0 6131\nw 5\nd a 9c\nagain 2\n", 10,
     "'again' follows a 'p' line and its 'w' line, or another 'again'"},
    {"AgainNoTimes", std::string(header) + "p 0 6131\nw 5\nagain 0\n", 9,
     "'0' is not a count of times (a whole number from 1 to 4294967295)"},
    {"LineAfterTheEnd", std::string(header) + "end 0\nf a\n", 8, "nothing may follow the 'end' line"},
    {"UnknownLine", std::string(header) + "q 1\n", 7, "'q' begins no line of a recording"},
    {"EmptyLine", std::string(header) + "\nend 0\n", 7, "an empty line"},
    {"DoubleSpace", std::string(header) + "d a  9c\n", 7,
     "two spaces in a row, or a space at the start or end of the line"},
    {"UndefinedLetter", std::string(header) + "d a 9c\nf ab\n", 8,
     "the frame letter 'b' is defined by no 'd' line above"},
    {"CountOfNoFrames", std::string(header) + "d a 9c\nf a0\n", 8,
     "'0' is not a count of frames (a whole number from 1 to 4294967295)"},
    {"HugeCount", std::string(header) + "d a 9c\nf a99999999999\n", 8,
     "'99999999999' is not a count of frames (a whole number from 1 to 4294967295)"},
    {"DefinitionWithoutByte", std::string(header) + "d a\n", 7,
     "'d' takes a letter, a scan byte and the key strokes of the sample"},
    {"DefinitionOfADigit", std::string(header) + "d 1 9c\n", 7,
     "'d' takes a letter, a scan byte and the key strokes of the sample"},
    {"BadStroke", std::string(header) + "d a 48 00480\n", 7,
     "'00480' is not a key stroke (character and scan code in four hex digits, then + if enhanced, then xN "
     "for N of them)"},
    {"PollWithoutStrokes", std::string(header) + "p 3\n", 7,
     "'p' takes the polls that brought nothing, then key strokes"},
    {"NegativeWait", std::string(header) + "w -4\n", 7,
     "'-4' is not a wait in milliseconds (a whole number from 0 to 1000000000000)"},
    {"OddInputDigits", std::string(header) + "i 6e0\n", 7, "'6e0' is not bytes in hex digits"},
    {"BadInputRun", std::string(header) + "i zzx4\n", 7, "'zzx4' is not a run of input bytes (HHxN)"},
    {"EndStatusOutOfRange", std::string(header) + "end 256\n", 7,
     "'256' is not an exit status (a whole number from 0 to 255)"},
    {"EndWithoutStatus", std::string(header) + "end\n", 7, "'end' takes one number, the exit status"},
};

class Broken : public testing::TestWithParam<BrokenCase> {};

TEST_P(Broken, IsAProblemNamingTheLine) {
  const auto read = readFlight(GetParam().text);
  // Ends the test on a good read, where std::get below would throw.
  ASSERT_TRUE(std::holds_alternative<FlightProblem>(read)) << "read without a problem";
  EXPECT_EQ(std::get<FlightProblem>(read), (FlightProblem{GetParam().line, GetParam().message}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Broken, testing::ValuesIn(brokenCases), caseName);

}  // namespace
}  // namespace cavedart::platform::recording
