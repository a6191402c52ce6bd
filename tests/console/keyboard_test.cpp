/*
 * Checks how a Keyboard turns the strokes and scan bytes of a scripted device into the byte
 * strings a program reads. A test loads the script first, delivered at once or as steps consumed
 * later, then reads keys, samples the scan code or waits, and compares the results. The fixture's
 * keyboard shares the device, the streams and the redirection record with the test, so a change
 * made to them after construction still takes effect.
 */
#include "console/keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/scripted/scripted_platform.hpp"
#include "runtime/program_end.hpp"

namespace cavedart {
namespace {

using platform::KeyStroke;
using platform::ScriptedKeyboard;

class KeyboardTest : public testing::Test {
 protected:
  void strokesWaiting(std::vector<KeyStroke> strokes) {
    host.keyboard.deliverNow(ScriptedKeyboard::Step{{}, std::move(strokes)});
  }

  // Has to stay above keyboard: members are built in declaration order, and keyboard's initialiser
  // uses host and redirected.
  platform::ScriptedPlatform host;
  ConsoleRedirected redirected;
  Keyboard keyboard{host.keyboard, host.streams, redirected};
};

struct ReadKeyCase {
  const char* name;
  KeyStroke stroke;
  std::string bytes;
};

TEST_F(KeyboardTest, ReadKeyGivesEachKindOfStrokeAsItsBytes) {
  // The third field of a stroke marks the enhanced service. {0xE0, 0x48, true} is an extended key
  // and reads as zero then 72, while the same pair without the mark is the character 0xE0.
  const ReadKeyCase cases[] = {
      {"up arrow", {0, 0x48}, std::string{'\0', 72}},
      {"F1", {0, 0x3B}, std::string{'\0', 59}},
      {"Alt-A", {0, 0x1E}, std::string{'\0', 30}},
      {"Shift-Tab", {0, 0x0F}, std::string{'\0', 15}},
      {"F12 from the enhanced service", {0, 0x86, true}, std::string{'\0', '\x86'}},
      {"grey up arrow, marked 0xE0", {0xE0, 0x48, true}, std::string{'\0', 72}},
      {"key marked 0xF0", {0xF0, 0x1E, true}, std::string{'\0', 30}},
      {"0xE0 from the plain service is a character", {0xE0, 0x48}, "\xE0"},
      {"Enter", {13, 0x1C}, "\r"},
      {"Escape", {27, 0x01}, "\x1B"},
      {"Ctrl-C", {3, 0x2E}, "\x03"},
      {"letter", {'a', 0x1E}, "a"},
      {"0xFD is an ordinary character", {0xFD, 0}, "\xFD"},
      {"extended key outside the table is dropped", {0, 0x45}, ""},
      {"Ctrl-Break alone gives nothing", {0, 0}, ""},
  };
  for (const ReadKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    strokesWaiting({c.stroke});
    EXPECT_EQ(keyboard.readKey(), c.bytes);
    // The second read shows that a stroke leaves nothing behind, so the next case starts with no
    // key waiting.
    EXPECT_EQ(keyboard.readKey(), "");
  }
}

TEST_F(KeyboardTest, ReadKeyNeverWaitsAtTheConsole) {
  host.keyboard.addCharacter('a');
  EXPECT_EQ(keyboard.readKey(), "");
  EXPECT_EQ(host.keyboard.waits(), 0);
  EXPECT_FALSE(host.keyboard.scriptDone());
}

TEST_F(KeyboardTest, CtrlBreakIsSkippedButAnUnknownExtendedKeyEndsTheRead) {
  // The first read passes over {0, 0} and reaches a. The second takes the 0x45 stroke and returns
  // an empty string, so b is left for the third.
  strokesWaiting({{0, 0}, {'a', 0x1E}, {0, 0x45}, {'b', 0x30}});
  EXPECT_EQ(keyboard.readKey(), "a");
  EXPECT_EQ(keyboard.readKey(), "");
  EXPECT_EQ(keyboard.readKey(), "b");
}

TEST(KeyTable, KnowsExactlyTheTabledRanges) {
  struct Edge {
    std::uint8_t scanCode;
    bool known;
  };
  // every first and last code of a row, and the codes just outside it
  const Edge edges[] = {
      {0x00, false}, {0x02, false}, {0x03, true},  {0x04, false}, {0x0E, false}, {0x0F, true},  {0x10, true},
      {0x19, true},  {0x1A, false}, {0x1D, false}, {0x1E, true},  {0x26, true},  {0x27, false}, {0x2B, false},
      {0x2C, true},  {0x32, true},  {0x33, false}, {0x3A, false}, {0x3B, true},  {0x44, true},  {0x45, false},
      {0x46, false}, {0x47, true},  {0x49, true},  {0x4A, false}, {0x4B, true},  {0x4C, false}, {0x4D, true},
      {0x4E, false}, {0x4F, true},  {0x53, true},  {0x54, true},  {0x71, true},  {0x72, true},  {0x77, true},
      {0x78, true},  {0x83, true},  {0x84, true},  {0x85, true},  {0x8C, true},  {0x8D, false}, {0xE0, false},
      {0xFF, false},
  };
  for (const Edge& edge : edges) {
    EXPECT_EQ(inKeyTable(edge.scanCode), edge.known) << "scan code " << int(edge.scanCode);
  }
  int known = 0;
  // The rows add up to 1 + 11 + 9 + 7 + 10 + 3 + 1 + 1 + 62 = 105; the 62 is the unbroken run from
  // 0x4F to 0x8C.
  for (int code = 0; code < 256; ++code) known += inKeyTable(static_cast<std::uint8_t>(code)) ? 1 : 0;
  EXPECT_EQ(known, 105);
}

TEST_F(KeyboardTest, SampleFollowsEveryScanByteAndLeavesTheQueueAlone) {
  // Set before the second keyboard is built, as the fixture's own was constructed earlier.
  host.keyboard.setStartScanByte(0x1C);
  Keyboard startingKeyboard{host.keyboard, host.streams, redirected};
  host.keyboard.addStep({});
  EXPECT_EQ(startingKeyboard.sampleScanCode(), 0x1C) << "the byte sent before the program began";

  // the grey up arrow held, then released; a sample between prefix and code sees the prefix
  host.keyboard.addStep({{0xE0}, {}});
  host.keyboard.addStep({{0x48}, {{0xE0, 0x48, true}}});
  host.keyboard.addStep({});
  host.keyboard.addStep({{0xE0, 0x48}, {{0xE0, 0x48, true}}});
  host.keyboard.addStep({{0xE0, 0xC8}, {}});
  std::vector<int> samples;
  // One step is used per sample and the last byte of a step wins: {0xE0, 0x48} gives 0x48, and the
  // empty step repeats the 0x48 before it.
  for (int i = 0; i < 5; ++i) samples.push_back(keyboard.sampleScanCode());
  EXPECT_EQ(samples, (std::vector<int>{0xE0, 0x48, 0x48, 0x48, 0xC8}));
  EXPECT_EQ(keyboard.readKey(), std::string({'\0', 72}));
  EXPECT_EQ(keyboard.readKey(), std::string({'\0', 72}));
  EXPECT_EQ(keyboard.readKey(), "");
}

TEST_F(KeyboardTest, BytesDeliveredWhileReadingKeysStillMoveTheSample) {
  host.keyboard.deliverNow({{0x1E, 0x9E}, {{'a', 0x1E}}});
  EXPECT_EQ(keyboard.readKey(), "a");
  host.keyboard.addStep({});
  EXPECT_EQ(keyboard.sampleScanCode(), 0x9E);
}

TEST_F(KeyboardTest, RedirectedInputGivesEveryByteThenEndsTheProgram) {
  // The length is given because the data holds a zero byte, at which a plain literal would end.
  host.streams.redirectInput(std::string("a\xFE\0\r", 4));
  redirected.input = true;
  strokesWaiting({{'z', 0x2C}});
  std::string read;
  for (int i = 0; i < 4; ++i) read += keyboard.readKey();
  EXPECT_EQ(read, std::string("a\xFE\0\r", 4));
  try {
    keyboard.readKey();
    FAIL() << "the end of standard input must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.errorCode, 0);
  }
}

TEST_F(KeyboardTest, WaitForKeyTakesOneKeyAndBlocksOnTheDeviceWhenNoneWaits) {
  strokesWaiting({{'x', 0x2D}, {'y', 0x15}});
  keyboard.waitForKey();
  EXPECT_EQ(host.keyboard.waits(), 0);
  EXPECT_EQ(keyboard.readKey(), "y");

  host.keyboard.addStep({});
  host.keyboard.addCharacter('z');
  keyboard.waitForKey();
  // The empty step ends the first wait without a key, so a second one is needed to get z.
  EXPECT_EQ(host.keyboard.waits(), 2);
  EXPECT_TRUE(host.keyboard.scriptDone());
  EXPECT_EQ(keyboard.readKey(), "");
  EXPECT_THROW(keyboard.waitForKey(), platform::ScriptExhausted);
}

TEST_F(KeyboardTest, DiscardTypeAheadDropsEverythingWaiting) {
  strokesWaiting({{'a', 0x1E}, {0, 0x48}});
  // Called between the two deliveries, so the discard has to drop strokes from before and after
  // this look.
  keyboard.eventWaiting();
  strokesWaiting({{'b', 0x30}});
  keyboard.discardTypeAhead();
  EXPECT_FALSE(keyboard.eventWaiting());
}

TEST_F(KeyboardTest, AFloodOfKeysKeepsTheFirstUpToTheQueuesCapacity) {
  std::vector<KeyStroke> flood(Keyboard::queueCapacity_events + 10, KeyStroke{'a', 0x1E});
  flood.front() = KeyStroke{'x', 0x2D};
  strokesWaiting(std::move(flood));
  std::size_t taken = 0;
  std::string first = keyboard.readKey();
  // Starts at 1 for the key already read. The condition reads on until an empty string, and the 10
  // surplus strokes don't appear in the count because they were dropped.
  for (++taken; !keyboard.readKey().empty(); ++taken) {
  }
  EXPECT_EQ(first, "x");
  EXPECT_EQ(taken, Keyboard::queueCapacity_events);
}

}  // namespace
}  // namespace cavedart
