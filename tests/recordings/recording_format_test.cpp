#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "recordings/flight_format.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/flight_rewrite.hpp"

namespace cavedart::platform::recording {
namespace {

constexpr std::string_view header =
    "cavedart flight 1\n"
    "version 1.0.0\n"
    "frame_ns 55555555\n"
    "start 9c\n"
    "input console\n"
    "output console\n";

const KeyStroke upStroke{0, 0x48, false};
const KeyStroke greyUpStroke{0xE0, 0x48, true};
const KeyStroke letterN{'n', 0x31, false};
const KeyStroke enter{'\r', 0x1C, false};

FlightHeader defaultHeader() {
  return FlightHeader{.programVersion = "1.0.0"};
}

struct WriterCase {
  const char* name;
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
       samples(w, 0x9C, 3);
       samples(w, 0x48, 2);
       samples(w, 0x9C, 1);
       samples(w, 0x01, 1);
       w.end(0);
     },
     "d a 9c\nd b 48\nd c 01\nf a3b2ac\nend 0\n"},
    {"StrokesBelongToTheirSample",
     [](FlightWriter& w) {
       w.sample(Sample{0x48, {upStroke}});
       w.sample(Sample{0x48, {upStroke}});
       w.sample(Sample{0x48, {upStroke, greyUpStroke}});
       w.sample(Sample{0x48, {upStroke}});
       w.end(143);
     },
     "d a 48 0048\nd b 48 0048 e048+\nf a2ba\nend 143\n"},
    {"APollCountsTheEmptyPollsSinceTheLastSample",
     [](FlightWriter& w) {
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
       w.waited(0);
       samples(w, 0x9C, 1);
       w.end(0);
     },
     "d a 9c\nf a\nw 0\nf a\nend 0\n"},
    {"RedirectedInputIsBytesWithRuns",
     [](FlightWriter& w) {
       samples(w, 0x9C, 1);
       for (char c : std::string("y\r")) w.inputByte(static_cast<std::uint8_t>(c));
       for (int time = 0; time < 300; ++time) w.inputByte(0);
       w.inputByte('n');
       w.inputByte('n');
       w.inputEnd();
       w.end(0);
     },
     "d a 9c\nf a\ni 790d 00x300 6e6e\ni end\nend 0\n"},
    {"ALongStillRunIsWrittenAboutEveryMinute",
     [](FlightWriter& w) {
       samples(w, 0x9C, 2500);
       w.end(0);
     },
     "d a 9c\nf a1000\nf a1000\nf a500\nend 0\n"},
};

class Writer : public testing::TestWithParam<WriterCase> {};

TEST_P(Writer, WritesTheStepsAsLines) {
  EXPECT_EQ(written(GetParam()), std::string(header) + GetParam().body);
}

TEST_P(Writer, WhatItWritesReadsBackAsTheSameSteps) {
  const std::string text = written(GetParam());
  const auto read = readFlight(text);
  ASSERT_TRUE(std::holds_alternative<Flight>(read)) << std::get<FlightProblem>(read).message;
  const Flight& flight = std::get<Flight>(read);
  EXPECT_EQ(flight.header, defaultHeader());
  // Written again from what was read, the steps give the very same text
  const std::string again = test_support::rewritten(flight);
  EXPECT_EQ(again, text);
}

INSTANTIATE_TEST_SUITE_P(Cases, Writer, testing::ValuesIn(writerCases), caseName);

TEST(Writer, FiftyThreeSamplesReuseTheLetterUsedLongestAgo) {
  std::string text;
  FlightWriter writer(defaultHeader(), [&](std::string_view line) { text += line; });
  for (int byte = 1; byte <= 53; ++byte) writer.sample(Sample{static_cast<std::uint8_t>(byte), {}});
  writer.sample(Sample{53, {}});
  writer.sample(Sample{2, {}});
  writer.end(0);
  const Flight flight = std::get<Flight>(readFlight(text));
  std::vector<int> bytes;
  for (const FlightStep& step : flight.steps) {
    const Samples& run = std::get<Samples>(step);
    for (std::uint32_t time = 0; time < run.count; ++time) bytes.push_back(run.sample.scanByte);
  }
  ASSERT_EQ(bytes.size(), 55u);
  EXPECT_EQ(bytes[52], 53);
  EXPECT_EQ(bytes[53], 53);
  EXPECT_EQ(bytes[54], 2);
  EXPECT_NE(text.find("d a 35\n"), std::string::npos) << "the 53rd sample takes the letter of the first";
}

TEST(Reader, TakesTheHeaderAndOlderLineEndings) {
  const auto read = readFlight(
      "cavedart flight 1\r\nversion 0.9 beta\r\nframe_ns 1000000\r\nstart 00\r\ninput redirected\r\n"
      "output redirected\r\nd a 01\r\nf a\r\nend 130");
  ASSERT_TRUE(std::holds_alternative<Flight>(read)) << std::get<FlightProblem>(read).message;
  const Flight& flight = std::get<Flight>(read);
  EXPECT_EQ(flight.header, (FlightHeader{"0.9 beta", 1'000'000, 0, true, true}));
  EXPECT_EQ(flight.endStatus, 130);
  EXPECT_EQ(flight.lines, std::vector<int>{8});
}

TEST(Reader, FlightsAreTheFramesBetweenWaits) {
  const Flight flight = std::get<Flight>(
      readFlight(std::string(header) + "d a 00\nd b 9c\nf a5b7\nw 10\nw 3\nf b3\nw 0\nf b40\nend 0\n"));
  EXPECT_EQ(flightLengths(flight), (std::vector<std::uint64_t>{7, 3, 40}));
}

struct BrokenCase {
  const char* name;
  std::string text;
  int line;
  std::string message;
};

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
    {"CutInTheMiddleOfALine", std::string(header) + "d a 9c\nf a4", 9,
     "the recording stops before its 'end' line: it was cut short"},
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
     "'00480' is not a key stroke (character and scan code in four hex digits, then + if enhanced)"},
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
  ASSERT_TRUE(std::holds_alternative<FlightProblem>(read)) << "read without a problem";
  EXPECT_EQ(std::get<FlightProblem>(read), (FlightProblem{GetParam().line, GetParam().message}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Broken, testing::ValuesIn(brokenCases), caseName);

}  // namespace
}  // namespace cavedart::platform::recording
