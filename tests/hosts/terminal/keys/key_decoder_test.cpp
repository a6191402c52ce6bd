/*
 * Feeds terminal input bytes to a KeyDecoder and compares what reaches a KeySinkRecorder, scan
 * bytes on one side and key strokes on the other, with fixed tables. The legacy and release tables
 * go through expectDecoded, which decodes the bytes in one read and then byte by byte, and lets
 * the timeouts pass before comparing. The query and timing tests drive the decoder directly, since
 * they look at its state or at exact moments. Time is a number passed to feed and advanceTo, so no
 * test sleeps. Release reporting has to be chosen before the first byte is fed.
 */
#include "hosts/terminal/keys/key_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/key_sink_recorder.hpp"

namespace cavedart::platform::terminal {
namespace {

using namespace std::string_literals;

// One input and both outputs expected from it. In scanBytes a release is the make code with the
// top bit set, so 0x1E is followed by 0x9E, and an extended key repeats its 0xE0 prefix before the
// release.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::uint8_t> scanBytes;
  std::vector<KeyStroke> strokes;
};

// Later than the last byte of the longest case: the endless CSI has 204 bytes, so at 10 ms apart
// its last one arrives at 2030 ms.
constexpr std::int64_t longAfter_ms = 10'000;

// Every timeout passes, as the host lets it.
void settle(KeyDecoder& decoder) {
  // One step isn't enough, because passing a timeout can set another: a lone ESC first becomes an
  // Escape press, and its inferred release then has a deadline of its own. The loop ends only when
  // the decoder has no deadline left.
  decoder.advanceTo(longAfter_ms);
  while (std::optional<std::int64_t> deadline_ms = decoder.deadline_ms()) decoder.advanceTo(*deadline_ms);
}

// Feeds the bytes in one read, or one byte per read 10 ms apart, then lets every timeout pass.
KeySinkRecorder decode(const std::string& bytes, bool releaseReporting, bool byteByByte) {
  // Declared before the decoder, which writes to it, so that it also outlives it.
  KeySinkRecorder recorder;
  KeyDecoder decoder(recorder);
  decoder.setReleaseReporting(releaseReporting);
  std::vector<std::uint8_t> data = bytesOf(bytes);
  if (byteByByte) {
    for (std::size_t index = 0; index < data.size(); ++index) {
      // Reads come at 0, 10, 20 ms and so on, each gap well inside the wait after an ESC. The
      // endless CSI takes about 2 s this way and is still expected to vanish whole, so the wait
      // must start anew as bytes arrive instead of counting from the ESC.
      decoder.feed(std::span(data).subspan(index, 1), static_cast<std::int64_t>(index) * 10);
    }
  } else {
    decoder.feed(data, 0);
  }
  // Has to come before the return: a lone ESC and the inferred releases are recorded only once
  // their timeouts pass.
  settle(decoder);
  return recorder;
}

// How the bytes are split into reads must not change the result, so both ways share one
// expectation.
void expectDecoded(const Case& c, bool releaseReporting) {
  for (bool byteByByte : {false, true}) {
    KeySinkRecorder recorder = decode(c.bytes, releaseReporting, byteByByte);
    const char* how = byteByByte ? " (one byte per read)" : "";
    EXPECT_EQ(recorder.scanBytes, c.scanBytes) << c.name << how;
    EXPECT_EQ(recorder.strokes, c.strokes) << c.name << how;
  }
}

const KeyStroke upStroke = stroke(0xE0, 0x48);

// Without reported releases the decoder supplies them itself, so the letter a gives 0x1E, 0x9E,
// and in "ab" the first key is released before the second is pressed. A modifier shows in the
// stroke and not in the scan bytes: Ctrl-Left sends the plain arrow's 0xE0, 0x4B, but its stroke
// is 0xE0, 0x73. Text with no US key gives a stroke with scan code 0 and no scan bytes.
TEST(KeyDecoderLegacy, KeysAndSequencesOfTerminalsWithoutReleases) {
  // "\0"s keeps the NUL, which a plain literal would lose as its terminator. ESC and "a" are
  // separate literals because a hex escape would take the a as another digit. Alpha's character
  // code is 0xE0, the same value as the arrow prefix, so its stroke is written out with the last
  // field false to tell the two apart.
  const Case cases[] = {
      {"a letter", "a", {0x1E, 0x9E}, {stroke('a', 0x1E)}},
      {"a capital", "A", {0x1E, 0x9E}, {stroke('A', 0x1E)}},
      {"two keys in one read", "ab", {0x1E, 0x9E, 0x30, 0xB0}, {stroke('a', 0x1E), stroke('b', 0x30)}},
      {"Enter is CR", "\r", {0x1C, 0x9C}, {stroke(13, 0x1C)}},
      {"Backspace as DEL", "\x7f", {0x0E, 0x8E}, {stroke(8, 0x0E)}},
      {"Backspace as BS", "\b", {0x0E, 0x8E}, {stroke(8, 0x0E)}},
      {"Tab", "\t", {0x0F, 0x8F}, {stroke(9, 0x0F)}},
      {"NUL is Ctrl-2", "\0"s, {0x03, 0x83}, {stroke(0, 0x03)}},
      {"Ctrl-C is a key", "\x03", {0x2E, 0xAE}, {stroke(3, 0x2E)}},
      {"Ctrl-Z", "\x1a", {0x2C, 0xAC}, {stroke(26, 0x2C)}},
      {"Ctrl-backslash", "\x1c", {0x2B, 0xAB}, {stroke(28, 0x2B)}},
      {"Ctrl-S and Ctrl-Q", "\x13\x11", {0x1F, 0x9F, 0x10, 0x90}, {stroke(19, 0x1F), stroke(17, 0x10)}},
      {"up as CSI", "\x1b[A", {0xE0, 0x48, 0xE0, 0xC8}, {upStroke}},
      {"up as SS3", "\x1bOA", {0xE0, 0x48, 0xE0, 0xC8}, {upStroke}},
      {"left, right, down",
       "\x1b[D\x1b[C\x1b[B",
       {0xE0, 0x4B, 0xE0, 0xCB, 0xE0, 0x4D, 0xE0, 0xCD, 0xE0, 0x50, 0xE0, 0xD0},
       {stroke(0xE0, 0x4B), stroke(0xE0, 0x4D), stroke(0xE0, 0x50)}},
      {"Home as CSI H", "\x1b[H", {0xE0, 0x47, 0xE0, 0xC7}, {stroke(0xE0, 0x47)}},
      {"Home as CSI 1~", "\x1b[1~", {0xE0, 0x47, 0xE0, 0xC7}, {stroke(0xE0, 0x47)}},
      {"End as CSI F", "\x1b[F", {0xE0, 0x4F, 0xE0, 0xCF}, {stroke(0xE0, 0x4F)}},
      {"End as CSI 4~", "\x1b[4~", {0xE0, 0x4F, 0xE0, 0xCF}, {stroke(0xE0, 0x4F)}},
      {"F1 as SS3 P", "\x1bOP", {0x3B, 0xBB}, {stroke(0, 0x3B)}},
      {"F5", "\x1b[15~", {0x3F, 0xBF}, {stroke(0, 0x3F)}},
      {"F12", "\x1b[24~", {0x58, 0xD8}, {stroke(0, 0x86)}},
      {"the Linux console's F1", "\x1b[[A", {0x3B, 0xBB}, {stroke(0, 0x3B)}},
      {"Ctrl-Left", "\x1b[1;5D", {0xE0, 0x4B, 0xE0, 0xCB}, {stroke(0xE0, 0x73)}},
      {"Shift-F1", "\x1b[1;2P", {0x3B, 0xBB}, {stroke(0, 0x54)}},
      {"Ctrl-PgDn", "\x1b[6;5~", {0xE0, 0x51, 0xE0, 0xD1}, {stroke(0xE0, 0x76)}},
      {"Shift-Tab", "\x1b[Z", {0x0F, 0x8F}, {stroke(0, 0x0F)}},
      {"ESC and a key is Alt",
       "\x1b"
       "a",
       {0x1E, 0x9E},
       {stroke(0, 0x1E)}},
      {"ESC and a capital is Alt", "\x1bX", {0x2D, 0xAD}, {stroke(0, 0x2D)}},
      {"a lone ESC is Escape", "\x1b", {0x01, 0x81}, {stroke(27, 0x01)}},
      {"Escape then up in one read",
       "\x1b\x1b[A",
       {0x01, 0x81, 0xE0, 0x48, 0xE0, 0xC8},
       {stroke(27, 0x01), upStroke}},
      {"UTF-8 text in code page 437", "\u00e9", {}, {stroke(0x82, 0)}},
      {"alpha stays a character", "\u03b1", {}, {KeyStroke{0xE0, 0, false}}},
      {"text without a code is dropped", "\u20acx", {0x2D, 0xAD}, {stroke('x', 0x2D)}},
  };
  for (const Case& c : cases) expectDecoded(c, false);
}

// Whatever breaks a sequence or a character is decoded in its own right: in ESC [ 1 ; 0x01 the
// start is dropped and 0x01 still arrives as Ctrl-A. Two unfinished inputs differ once time runs
// out, as ESC [ alone becomes Alt-[ while ESC [ 1 ; 5 gives nothing.
TEST(KeyDecoderLegacy, BadAndTruncatedInputLosesNoFollowingKey) {
  const Case cases[] = {
      {"an unknown sequence goes whole", "\x1b[200~a", {0x1E, 0x9E}, {stroke('a', 0x1E)}},
      {"a focus report", "\x1b[I", {}, {}},
      {"an arrow with a count", "\x1b[2Ax", {0x2D, 0xAD}, {stroke('x', 0x2D)}},
      {"a CSI broken by Ctrl-A", "\x1b[1;\x01", {0x1E, 0x9E}, {stroke(1, 0x1E)}},
      {"a CSI broken by an arrow", "\x1b[1;2\x1b[B", {0xE0, 0x50, 0xE0, 0xD0}, {stroke(0xE0, 0x50)}},
      {"an SS3 broken by an arrow", "\x1bO\x1b[B", {0xE0, 0x50, 0xE0, 0xD0}, {stroke(0xE0, 0x50)}},
      {"a CSI broken by text", "\x1b[1\u00e9", {}, {stroke(0x82, 0)}},
      {"an endless CSI", "\x1b[" + std::string(200, '1') + "~b", {0x30, 0xB0}, {stroke('b', 0x30)}},
      {"an unfinished CSI at the end", "\x1b[1;5", {}, {}},
      {"ESC [ alone is Alt-[", "\x1b[", {0x1A, 0x9A}, {stroke(0, 0x1A)}},
      {"a byte that starts no character",
       "\xff"
       "a",
       {0x1E, 0x9E},
       {stroke('a', 0x1E)}},
      {"a character cut short by a key",
       "\xc3"
       "a",
       {0x1E, 0x9E},
       {stroke('a', 0x1E)}},
      {"a character cut short by a character", "\xe2\x82\xc3\xa9", {}, {stroke(0x82, 0)}},
      {"an overlong encoding", "\xc0\xaf", {}, {}},
      {"a surrogate", "\xed\xa0\x80", {}, {}},
      {"an unfinished character at the end", "\xe2\x82", {}, {}},
  };
  for (const Case& c : cases) expectDecoded(c, false);
}

// Here a press stays down until its release is reported: "a press waits for its release" ends with
// no break code even though every timeout has passed. The number after the colon is the event, 1
// for press, 2 for repeat, 3 for release, and a missing one counts as a press. A repeat adds a
// make code and a stroke. The modifier field is one more than its bits, so 5 is Ctrl (4) and 65 is
// Caps Lock (64). Plain text such as "x" carries no release, so that one is still inferred.
TEST(KeyDecoderReleases, PressRepeatAndReleaseInBothForms) {
  const Case cases[] = {
      {"kitty's up: short press, repeat, release",
       "\x1b[A\x1b[1;1:2A\x1b[1;1:3A",
       {0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8},
       {upStroke, upStroke}},
      {"foot's up",
       "\x1b[1;1:1A\x1b[1;1:2A\x1b[1;1:3A",
       {0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8},
       {upStroke, upStroke}},
      {"a press waits for its release", "\x1b[B", {0xE0, 0x50}, {stroke(0xE0, 0x50)}},
      {"kitty's Escape", "\x1b[27u\x1b[27;1:3u", {0x01, 0x81}, {stroke(27, 0x01)}},
      {"kitty's a", "\x1b[97;;97u\x1b[97;1:3u", {0x1E, 0x9E}, {stroke('a', 0x1E)}},
      {"foot's a", "\x1b[97;1:1;97u\x1b[97;1:3;97u", {0x1E, 0x9E}, {stroke('a', 0x1E)}},
      {"Shift and A",
       "\x1b[57441;2u\x1b[97;2;65u\x1b[97;2:3u\x1b[57441;1:3u",
       {0x2A, 0x1E, 0x9E, 0xAA},
       {stroke('A', 0x1E)}},
      {"Caps Lock without text", "\x1b[97;65u", {0x1E}, {stroke('A', 0x1E)}},
      {"Enter", "\x1b[13u\x1b[13;1:3u", {0x1C, 0x9C}, {stroke(13, 0x1C)}},
      {"Backspace", "\x1b[127u\x1b[127;1:3u", {0x0E, 0x8E}, {stroke(8, 0x0E)}},
      {"Ctrl-C", "\x1b[99;5u\x1b[99;5:3u", {0x2E, 0xAE}, {stroke(3, 0x2E)}},
      {"Alt-a", "\x1b[97;3u", {0x1E}, {stroke(0, 0x1E)}},
      {"Shift-Tab", "\x1b[9;2u", {0x0F}, {stroke(0, 0x0F)}},
      {"F3", "\x1b[13~", {0x3D}, {stroke(0, 0x3D)}},
      {"Alt-F4", "\x1b[1;3S", {0x3E}, {stroke(0, 0x6B)}},
      {"Ctrl-Left", "\x1b[1;5D", {0xE0, 0x4B}, {stroke(0xE0, 0x73)}},
      {"keypad 8 as a digit", "\x1b[57407;129;56u", {0x48}, {stroke('8', 0x48)}},
      {"keypad 8 as up", "\x1b[57419u", {0x48}, {stroke(0, 0x48)}},
      {"a release without its press", "\x1b[1;1:3A", {}, {}},
      {"text with no code", "\x1b[8364;;8364u", {}, {}},
      {"a key of another layout", "\x1b[233u", {}, {stroke(0x82, 0)}},
      {"the layout's text on a US key", "\x1b[97;;945u", {0x1E}, {KeyStroke{0xE0, 0x1E, false}}},
      {"pasted text still infers its release", "x", {0x2D, 0xAD}, {stroke('x', 0x2D)}},
      {"Pause: all its bytes at the press, none at the repeat or release",
       "\x1b[57362u\x1b[57362;1:2u\x1b[57362;1:3u",
       {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5},
       {}},
      {"Ctrl-Pause is Ctrl-Break",
       "\x1b[57442;5u\x1b[57362;5u\x1b[57362;5:3u\x1b[57442;1:3u",
       {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D},
       {stroke(0, 0)}},
      {"the focus going and coming is no key", "\x1b[O\x1b[I", {}, {}},
  };
  for (const Case& c : cases) expectDecoded(c, true);
}

TEST(KeyDecoderQuery, RepliesAreRecognisedAndNeverTyped) {
  struct Reply {
    const char* name;
    std::string bytes;
    // Empty when no flags reply came, which differs from 0, a reply saying that no flags are set.
    std::optional<int> flags;
    bool attributes;
    std::vector<KeyStroke> strokes;
  } cases[] = {
      {"a terminal with the protocol", "\x1b[?0u\x1b[?62;22c", 0, true, {}},
      {"a terminal without it", "\x1b[?62;22c", std::nullopt, true, {}},
      {"flags already pushed", "\x1b[?27u", 27, false, {}},
      {"replies between keys", "x\x1b[?1uy\x1b[?1;2c", 1, true, {stroke('x', 0x2D), stroke('y', 0x15)}},
  };
  for (const Reply& c : cases) {
    for (bool byteByByte : {false, true}) {
      KeySinkRecorder recorder;
      KeyDecoder decoder(recorder);
      std::vector<std::uint8_t> data = bytesOf(c.bytes);
      // One loop for both ways of reading: the step is either one byte or the whole input, which
      // then passes in a single turn.
      for (std::size_t index = 0; index < data.size(); index += byteByByte ? 1 : data.size()) {
        decoder.feed(std::span(data).subspan(index, byteByByte ? 1 : data.size()), 0);
      }
      EXPECT_EQ(decoder.keyboardProtocolFlags(), c.flags) << c.name;
      EXPECT_EQ(decoder.deviceAttributesSeen(), c.attributes) << c.name;
      // Strokes are recorded at the press, so they can be compared without letting the timeouts
      // pass. The inferred releases may still be pending, which is why scan bytes aren't compared
      // here.
      EXPECT_EQ(recorder.strokes, c.strokes) << c.name;
    }
  }
}

TEST(KeyDecoderQuery, AFocusLossIsToldOnceAndKeysAroundItStay) {
  struct Focus {
    const char* name;
    std::string bytes;
    // Stays true when the focus comes back in the same read, so a short loss isn't missed.
    bool lost;
    std::vector<KeyStroke> strokes;
  } cases[] = {
      {"the focus gone", "\x1b[O", true, {}},
      {"the focus back", "\x1b[I", false, {}},
      {"gone and back", "\x1b[O\x1b[I", true, {}},
      {"between keys", "x\x1b[Oy", true, {stroke('x', 0x2D), stroke('y', 0x15)}},
  };
  for (const Focus& c : cases) {
    KeySinkRecorder recorder;
    KeyDecoder decoder(recorder);
    std::vector<std::uint8_t> data = bytesOf(c.bytes);
    decoder.feed(data, 0);
    EXPECT_EQ(decoder.takeFocusLoss(), c.lost) << c.name;
    // Taking the loss also clears it, so the second call has to say false.
    EXPECT_FALSE(decoder.takeFocusLoss()) << c.name << ": told once";
    EXPECT_EQ(recorder.strokes, c.strokes) << c.name;
  }
}

// Shift-F3 of some terminals (CSI 1 ; 2 R) is also the answer to the width probe: only the first one
// after the probe is the answer.
TEST(KeyDecoderQuery, ACursorReportIsTheProbesAnswerOnlyWhileAwaited) {
  constexpr std::uint8_t f3Make = 0x3D;
  // The probe's glyph starts in column 1, so the cursor ends in column 2 if it was drawn narrow
  // and in column 3 if wide. The report holds the row first, then the column.
  struct ReportCase {
    const char* name;
    std::string bytes;
    bool awaited;
    std::optional<CursorPosition> report;
    bool f3;
    std::vector<KeyStroke> strokes;
  } cases[] = {
      {"drawn narrow", "\x1b[1;2R\x1b[?62c", true, CursorPosition{1, 2}, false, {}},
      {"drawn wide", "\x1b[1;3R", true, CursorPosition{1, 3}, false, {}},
      {"anywhere on the screen", "\x1b[12;40R", true, CursorPosition{12, 40}, false, {}},
      {"between keys",
       "x\x1b[1;2Ry",
       true,
       CursorPosition{1, 2},
       false,
       {stroke('x', 0x2D), stroke('y', 0x15)}},
      {"not awaited, it is Shift-F3", "\x1b[1;2R", false, std::nullopt, true, {stroke(0, 0x56)}},
      {"the second is Shift-F3", "\x1b[1;3R\x1b[1;2R", true, CursorPosition{1, 3}, true, {stroke(0, 0x56)}},
  };
  for (const ReportCase& c : cases) {
    for (bool byteByByte : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", byte by byte" : ""));
      KeySinkRecorder recorder;
      KeyDecoder decoder(recorder);
      // Must be set before the bytes arrive, since the same sequence is a key press when no answer
      // is awaited.
      decoder.awaitCursorReport(c.awaited);
      std::vector<std::uint8_t> data = bytesOf(c.bytes);
      for (std::size_t index = 0; index < data.size(); index += byteByByte ? 1 : data.size()) {
        decoder.feed(std::span(data).subspan(index, byteByByte ? 1 : data.size()), 0);
      }
      // A later report doesn't replace the answer: after 1;3 and then 1;2 the position is still
      // {1, 3}, and the second one is typed as Shift-F3.
      EXPECT_EQ(decoder.cursorReport(), c.report);
      // Looks for the make code alone, so the result doesn't depend on whether an inferred release
      // has been sent yet.
      bool f3 =
          std::find(recorder.scanBytes.begin(), recorder.scanBytes.end(), f3Make) != recorder.scanBytes.end();
      EXPECT_EQ(f3, c.f3);
      EXPECT_EQ(recorder.strokes, c.strokes);
    }
  }
}

// Pins the wait to the millisecond: nothing is typed one before the deadline, and the stroke is
// there at the deadline itself.
TEST(KeyDecoderTiming, ALoneEscIsEscapeOnceTheWaitHasPassed) {
  KeySinkRecorder recorder;
  KeyDecoder decoder(recorder);
  decoder.feed(bytesOf("\x1b"), 100);
  EXPECT_EQ(decoder.deadline_ms(), 100 + KeyDecoder::escape_wait_ms);
  decoder.advanceTo(100 + KeyDecoder::escape_wait_ms - 1);
  EXPECT_TRUE(recorder.strokes.empty());
  decoder.advanceTo(100 + KeyDecoder::escape_wait_ms);
  EXPECT_EQ(recorder.strokes, std::vector{stroke(27, 0x01)});
  // Only the make code so far. The release waits for a later deadline, so it can't come in the
  // same step.
  EXPECT_EQ(recorder.scanBytes, std::vector<std::uint8_t>{0x01});
}

// No advanceTo is called between the two reads, so feed itself must notice that the wait ran out
// before it takes the new bytes. At 60 ms the Escape is therefore typed first, and [ and A follow
// as plain keys. The fixed times need escape_wait_ms to lie between 40 and 60.
TEST(KeyDecoderTiming, WhatFollowsAnEscWithinTheWaitBelongsToIt) {
  struct Timed {
    const char* name;
    std::string then;
    std::int64_t after_ms;
    std::vector<KeyStroke> strokes;
  } cases[] = {
      {"an arrow's rest in time", "[A", 30, {upStroke}},
      {"an arrow's rest too late", "[A", 60, {stroke(27, 0x01), stroke('[', 0x1A), stroke('A', 0x1E)}},
      {"a letter in time is Alt", "a", 40, {stroke(0, 0x1E)}},
  };
  for (const Timed& c : cases) {
    KeySinkRecorder recorder;
    KeyDecoder decoder(recorder);
    decoder.feed(bytesOf("\x1b"), 0);
    decoder.feed(bytesOf(c.then), c.after_ms);
    settle(decoder);
    EXPECT_EQ(recorder.strokes, c.strokes) << c.name;
  }
}

// The letter n is a valid final byte, so within the wait it ends the long CSI and goes with it.
// After the wait the sequence has been given up and n is a key again. In neither case do the
// digits or an Escape get typed.
TEST(KeyDecoderTiming, ASequenceTooLongToKeepHasTheSameDeadline) {
  struct Timed {
    const char* name;
    std::int64_t after_ms;
    std::vector<KeyStroke> strokes;
  } cases[] = {
      {"a letter within the wait ends it", 30, {}},
      {"a letter after the wait is typed", KeyDecoder::escape_wait_ms + 10, {stroke('n', 0x31)}},
  };
  for (const Timed& c : cases) {
    KeySinkRecorder recorder;
    KeyDecoder decoder(recorder);
    decoder.feed(bytesOf("\x1b[" + std::string(100, '1')), 0);
    decoder.feed(bytesOf("n"), c.after_ms);
    settle(decoder);
    EXPECT_EQ(recorder.strokes, c.strokes) << c.name;
  }
}

}  // namespace
}  // namespace cavedart::platform::terminal
