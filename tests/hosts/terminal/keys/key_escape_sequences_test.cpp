/*
 * Checks scanSequence by itself, the step that reads one escape sequence at the front of the input
 * and says what it is, how many bytes it takes and, for a key, which key report it holds. No clock
 * or key sink is involved: unfinished input is only called incomplete, and how long to wait for
 * the rest is decided elsewhere. The tests cover the table of legacy sequences, then whole and
 * broken input, then the fields of key reports.
 */
#include "hosts/terminal/keys/escape_sequences.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/key_sink_recorder.hpp"

namespace cavedart::platform::terminal {
namespace {

// The bytes are gone when this returns, so the tests rely on the result holding its report text
// itself and not pointing into the input.
SequenceScan scan(std::string_view bytes) {
  std::vector<std::uint8_t> data = bytesOf(bytes);
  return scanSequence(data);
}

// Checking the prefixes also proves that no row is the beginning of another, since the shorter one
// would be taken as a key before the longer one was complete. A row of four bytes is tried at
// lengths 1, 2 and 3.
TEST(EscapeSequences, EveryRowIsItsKeyAndEveryPrefixWaitsForMore) {
  for (const SequenceRow& row : legacySequences) {
    SequenceScan full = scan(row.bytes);
    // The messages leave out the leading ESC, which a terminal showing them would act on.
    EXPECT_EQ(full.outcome, ScanOutcome::key) << row.bytes.substr(1);
    EXPECT_EQ(full.length, row.bytes.size()) << row.bytes.substr(1);
    EXPECT_EQ(full.report.key, row.key) << row.bytes.substr(1);
    EXPECT_EQ(full.report.modifiers, row.modifiers) << row.bytes.substr(1);
    for (std::size_t length = 1; length < row.bytes.size(); ++length) {
      EXPECT_EQ(scan(row.bytes.substr(0, length)).outcome, ScanOutcome::incomplete) << row.bytes.substr(1);
    }
  }
}

TEST(EscapeSequences, OutcomesOfWholeAndBrokenSequences) {
  struct Case {
    const char* name;
    std::string bytes;
    ScanOutcome outcome;
    // The bytes the caller has to remove. A byte that breaks a sequence isn't counted: ESC [ 1 ;
    // 0x01 gives 4, which leaves the 0x01 to be read next. Incomplete input gives 0, so it stays
    // whole until more arrives, and ESC before a letter gives 1, which leaves the letter.
    std::size_t length;
  } cases[] = {
      {"a modified arrow", "\x1b[1;5A", ScanOutcome::key, 6},
      {"a key with the protocol's fields", "\x1b[97;1:1;97u", ScanOutcome::key, 12},
      {"only the sequence is taken", "\x1b[Axyz", ScanOutcome::key, 3},
      {"the protocol flags reply", "\x1b[?27u", ScanOutcome::protocolFlags, 6},
      {"the device attributes reply", "\x1b[?62;22c", ScanOutcome::deviceAttributes, 9},
      {"the focus gone", "\x1b[O", ScanOutcome::focusOut, 3},
      {"the focus back", "\x1b[I", ScanOutcome::focusIn, 3},
      {"ESC and a letter",
       "\x1b"
       "a",
       ScanOutcome::notSequence, 1},
      {"an unknown CSI is dropped whole", "\x1b[200~x", ScanOutcome::dropped, 6},
      {"an arrow with a count is unknown", "\x1b[2A", ScanOutcome::dropped, 4},
      {"a bad event type", "\x1b[1;1:7A", ScanOutcome::dropped, 8},
      {"intermediate bytes", "\x1b[?2026;2$y", ScanOutcome::dropped, 11},
      {"a stray private marker", "\x1b[1?A", ScanOutcome::dropped, 5},
      {"a protocol key without a code", "\x1b[;2u", ScanOutcome::dropped, 5},
      {"broken by a control byte", "\x1b[1;\x01", ScanOutcome::dropped, 4},
      {"broken by a new ESC", "\x1b[1\x1b[A", ScanOutcome::dropped, 3},
      {"SS3 broken by a digit", "\x1bO5", ScanOutcome::dropped, 2},
      {"a CSI waiting for its final byte", "\x1b[1;5", ScanOutcome::incomplete, 0},
  };
  for (const Case& c : cases) {
    SequenceScan result = scan(c.bytes);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_EQ(result.length, c.length) << c.name;
  }
}

TEST(EscapeSequences, KeyReportsOfBothProtocolForms) {
  struct Case {
    const char* name;
    std::string bytes;
    // Empty for a key that the US layout lacks, such as code 233, whose character then comes as
    // the text.
    std::optional<Key> key;
    // The field in the sequence is one more than its bits: 5 is Ctrl (4), and 9 is super (8),
    // which is ignored and leaves 0. Both keypad codes become keypad8, so numLock alone tells the
    // digit from the arrow, and the arrow's report leaves it out even when the field is 129.
    Modifiers modifiers;
    // Unstated is kept apart from press, because a sequence without an event number can also come
    // from a terminal that doesn't report releases.
    KeyEventType event;
    std::u32string text;
  } cases[] = {
      {"short press", "\x1b[A", Key::up, 0, KeyEventType::unstated, U""},
      {"kitty's repeat", "\x1b[1;1:2A", Key::up, 0, KeyEventType::repeat, U""},
      {"kitty's release", "\x1b[1;1:3A", Key::up, 0, KeyEventType::release, U""},
      {"foot's press", "\x1b[1;1:1A", Key::up, 0, KeyEventType::press, U""},
      {"Ctrl-Right", "\x1b[1;5C", Key::right, modifier::ctrl, KeyEventType::unstated, U""},
      {"Alt-PgUp", "\x1b[5;3~", Key::pageUp, modifier::alt, KeyEventType::unstated, U""},
      {"Shift-F1", "\x1b[1;2P", Key::f1, modifier::shift, KeyEventType::unstated, U""},
      {"Escape release", "\x1b[27;1:3u", Key::escape, 0, KeyEventType::release, U""},
      {"empty modifier field", "\x1b[97;;97u", Key::a, 0, KeyEventType::unstated, U"a"},
      {"shifted with text", "\x1b[97;2;65u", Key::a, modifier::shift, KeyEventType::unstated, U"A"},
      {"alternate key fields", "\x1b[97:65;2u", Key::a, modifier::shift, KeyEventType::unstated, U""},
      {"keypad digit", "\x1b[57407;129u", Key::keypad8, modifier::numLock, KeyEventType::unstated, U""},
      {"keypad arrow", "\x1b[57419;129u", Key::keypad8, 0, KeyEventType::unstated, U""},
      {"left shift", "\x1b[57441;2u", Key::leftShift, modifier::shift, KeyEventType::unstated, U""},
      {"a key of another layout", "\x1b[233u", std::nullopt, 0, KeyEventType::unstated, U"\u00e9"},
      {"super is ignored", "\x1b[97;9u", Key::a, 0, KeyEventType::unstated, U""},
  };
  for (const Case& c : cases) {
    SequenceScan result = scan(c.bytes);
    // Stops the test here, since the report's fields mean something only when the outcome is a
    // key.
    ASSERT_EQ(result.outcome, ScanOutcome::key) << c.name;
    EXPECT_EQ(result.report.key, c.key) << c.name;
    EXPECT_EQ(result.report.modifiers, c.modifiers) << c.name;
    EXPECT_EQ(result.report.event, c.event) << c.name;
    // Only the first textLength characters of the buffer belong to the report.
    EXPECT_EQ(std::u32string(result.report.text.data(), result.report.textLength), c.text) << c.name;
  }
}

}  // namespace
}  // namespace cavedart::platform::terminal
