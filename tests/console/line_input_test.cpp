/*
 * Checks the line editor, the splitting of a line into items and the prompt loop built on both.
 * Scripted keys are either typed ahead or pressed while the editor waits; editLine returns the
 * text, and inputItems prints the prompt, edits a line, splits it and asks again if the split is
 * refused. The tests compare the returned text with the rows, the cursor, the beeps and the frames
 * recorded during waits. Redirected input takes the same path, with bytes in place of strokes, and
 * one test runs a whole program to see the break key end it.
 */
#include "console/line_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "runtime/program_end.hpp"
#include "tests/console/input_host.hpp"

namespace cavedart::testing_input {
namespace {

using Items = std::vector<std::string>;

struct EditCase {
  const char* name;
  Keys keys;  // Enter follows
  std::string text;
  std::string shown;  // row 1, trailing blanks dropped
  int column;         // of the cursor when Enter was taken
  int beeps = 0;
};

TEST(EditLine, EveryEditingKeyGivesItsTextScreenAndCursor) {
  // With abc, Home, X the X overwrites the a at column 1 and the cursor stands at 2. A tab fills
  // up to the next multiple of eight: after 3 bytes it adds 5, after 8 a whole 8.
  const EditCase cases[] = {
      {"Home then X replaces", keys({"abc", key::home, "X"}), "Xbc", "Xbc", 2},
      {"Ins then X inserts", keys({"abc", key::home, key::ins, "X"}), "Xabc", "Xabc", 2},
      {"Ctrl-R switches insert mode", keys({"abc", key::home, key::ctrl('R'), "X"}), "Xabc", "Xabc", 2},
      {"typing over the end extends the text", keys({"abc", key::left, "XYZ"}), "abXYZ", "abXYZ", 6},
      {"Backspace at the start removes the byte at the cursor", keys({"abc", key::home, key::backspace}),
       "bc", "bc", 1},
      {"Backspace removes the byte before the cursor", keys({"abc", key::left, key::backspace}), "ac", "ac",
       2},
      {"Backspace on an empty line does nothing", keys({key::backspace}), "", "", 1},
      {"Del removes the byte at the cursor", keys({"abc", key::home, key::del}), "bc", "bc", 1},
      {"Del at the end does nothing", keys({"abc", key::del}), "abc", "abc", 4},
      {"Right at the end types a space", keys({"ab", key::right}), "ab ", "ab", 4},
      {"Right inside steps over a byte", keys({"abc", key::home, key::right, "X"}), "aXc", "aXc", 3},
      {"Ctrl-] and Ctrl-\\ move like Left and Right",
       keys({"abc", key::ctrl(']'), key::ctrl(']'), key::ctrl('\\'), "X"}), "abX", "abX", 4},
      {"Left at the start stays", keys({"a", key::home, key::left, "X"}), "X", "X", 2},
      {"Tab at 3 applies five spaces", keys({"abc", key::tab, "d"}), "abc     d", "abc     d", 10},
      {"Tab at 8 applies eight spaces", keys({"abcdefgh", key::tab, "i"}), "abcdefgh        i",
       "abcdefgh        i", 18},
      {"Tab replaces with insert mode off", keys({"abcdefghij", key::home, key::tab}), "        ij",
       "        ij", 9},
      {"Escape empties the line and blanks its cells", keys({"abc", key::escape, "d"}), "d", "d", 2},
      {"Ctrl-U empties the line", keys({"abc", key::ctrl('U')}), "", "", 1},
      {"Enter inside the text returns all of it", keys({"abc", key::left, key::left}), "abc", "abc", 2},
      {"Ctrl-End removes the rest", keys({"abcdef", key::home, key::right, key::right, key::ctrlEnd}), "ab",
       "ab", 3},
      {"Ctrl-E removes the rest", keys({"abcdef", key::home, key::ctrl('E')}), "", "", 1},
      {"Ctrl-Left goes to the start of the word", keys({"one two", key::ctrlLeft, "X"}), "one Xwo", "one Xwo",
       6},
      {"Ctrl-B passes separators, then the word", keys({"ab, cd", key::ctrl('B'), key::ctrl('B'), "X"}),
       "Xb, cd", "Xb, cd", 2},
      {"Ctrl-Right goes to the next word", keys({"ab, cd", key::home, key::ctrlRight, "X"}), "ab, Xd",
       "ab, Xd", 6},
      {"Ctrl-F from the last word goes to the end", keys({"ab", key::home, key::ctrl('F'), "X"}), "abX",
       "abX", 4},
      {"Ctrl-K and Ctrl-N go to the start and the end",
       keys({"abc", key::ctrl('K'), "X", key::ctrl('N'), "d"}), "Xbcd", "Xbcd", 5},
      {"End goes to the end", keys({"abc", key::home, key::end, "d"}), "abcd", "abcd", 5},
      {"a move ends insert mode", keys({"abc", key::home, key::ins, key::right, "X"}), "aXc", "aXc", 3},
      {"line feed only ends insert mode", keys({"abc", key::home, key::ins, key::ctrl('J'), "X"}), "Xbc",
       "Xbc", 2},
      {"Backspace keeps insert mode", keys({"abc", key::left, key::ins, key::backspace, "X"}), "aXc", "aXc",
       3},
      {"control characters are typed and shown as glyphs",
       keys({"a", key::ctrl('A'), key::ctrl('D'), key::ctrl('Z')}), "a\x01\x04\x1A", "a\x01\x04\x1A", 5},
      {"beeping keys change nothing",
       keys({"ab", key::up, key::ctrl('G'), key::ctrl('L'), key::altA, KeyStroke{0, 0x49},
             KeyStroke{0, 0x87}}),
       "ab", "ab", 3, 6},
      {"function keys and keys outside the table do nothing",
       keys({"a", key::f1, KeyStroke{0, 0x86}, key::notInTable, "b"}), "ab", "ab", 3},
  };
  for (const EditCase& c : cases) {
    // Keys that already wait may be handled in batches, while keys pressed one by one are each met
    // by a wait. Both ways must end with the same text, screen, cursor and beeps.
    for (bool typedAhead : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (typedAhead ? ", typed ahead" : ", pressed one by one"));
      InputHost h;
      Keys strokes = c.keys;
      strokes.push_back(key::enter);
      typedAhead ? h.typeAhead(strokes) : h.press(strokes);
      EXPECT_EQ(editLine(h.screen(), h.keyboard()), c.text);
      EXPECT_EQ(h.row(1), c.shown);
      // editLine doesn't end the line on the screen: row 2 stays empty and the cursor stays where
      // Enter was taken.
      EXPECT_EQ(h.row(2), "");
      EXPECT_EQ(h.cursor(), std::make_pair(1, c.column));
      EXPECT_EQ(h.beeps(), c.beeps);
      EXPECT_TRUE(h.host.keyboard.scriptDone());
    }
  }
}

TEST(EditLine, ExtendedKeysFallIntoTheirGroups) {
  struct Group {
    const char* name;
    int first;
    int last;
    std::optional<EditAction> action;
  };
  const Group groups[] = {
      {"Alt with a letter, top row", 0x10, 0x19, EditAction::beep},
      {"Alt with a letter, middle row", 0x1E, 0x26, EditAction::beep},
      {"Alt with a letter, bottom row", 0x2C, 0x32, EditAction::beep},
      {"F1..F10", 0x3B, 0x44, EditAction::nothing},
      {"shifted, Ctrl and Alt F1..F10", 0x54, 0x71, EditAction::beep},
      {"Alt with a digit, minus or equals", 0x78, 0x83, EditAction::beep},
      {"F11, F12", 0x85, 0x86, EditAction::nothing},
      {"shifted, Ctrl and Alt F11, F12", 0x87, 0x8C, EditAction::beep},
      {"outside the key table", 0x8D, 0xFF, std::nullopt},
  };
  for (const Group& g : groups) {
    // The counter is an int because the last group ends at 0xFF: an 8-bit counter would go from
    // 255 back to 0 and the loop would not end.
    for (int code = g.first; code <= g.last; ++code) {
      EXPECT_EQ(editActionOf(KeyEvent::extendedKey(static_cast<std::uint8_t>(code))), g.action)
          << g.name << ", scan code " << code;
    }
  }
  // The editor gets Ctrl-Break as an event with an action of its own, although readKey skips that
  // stroke.
  EXPECT_EQ(editActionOf(KeyEvent::ctrlBreak()), EditAction::breakLine);
  EXPECT_EQ(editActionOf(KeyEvent::character(0xFD)), EditAction::type);
}

class EditLineTest : public InputTest {};

TEST_F(EditLineTest, A255ByteLineRefusesMoreButStillTakesReplacements) {
  // The 255 bytes fill six rows of 40 and 15 cells of row 7. The b and the tab would lengthen a
  // full line and are refused with a beep, while X at the start replaces an a and is accepted.
  typeAhead(keys({std::string(255, 'a').c_str()}));
  press(keys({"b", key::home, "X", key::end, key::tab, key::enter}));
  const std::string text = editLine(screen(), keyboard());
  EXPECT_EQ(text, "X" + std::string(254, 'a'));
  EXPECT_EQ(beeps(), 2) << "one for the b, one for the tab";
  EXPECT_EQ(row(7), std::string(15, 'a'));
}

TEST_F(EditLineTest, ABatchBeyondTheLimitIsRefusedWholeWithOneBeep) {
  press(keys({std::string(240, 'a').c_str()}));
  // One step brings all 17 strokes at once, so they can form a batch. 240 + 16 = 256 is one too
  // many, and no part of the batch is kept; the 17th b makes 241 and c makes 242.
  host.keyboard.addStep({{}, keys({std::string(17, 'b').c_str()})});
  press(keys({"c", key::enter}));
  // the first 16 b's come as one batch, which would pass 255; the 17th fits on its own
  EXPECT_EQ(editLine(screen(), keyboard()), std::string(240, 'a') + "bc");
  EXPECT_EQ(beeps(), 1);
}

TEST_F(EditLineTest, ABatchOfTypedAheadKeysReachesTheDisplayAsOneUpdate) {
  const std::size_t shownBefore = host.display.shown().size();
  typeAhead(keys({std::string(16, 'a').c_str()}));
  press(keys({key::enter}));
  editLine(screen(), keyboard());
  // the batch, then the cursor shown for the wait, then hidden again for Enter
  ASSERT_EQ(host.display.shown().size() - shownBefore, 3u);
  // The first new frame already holds the 16 letters, which would fail if each letter were shown
  // by itself.
  EXPECT_EQ(rowText(host.display.shown()[shownBefore], 1), std::string(16, 'a'));
}

TEST_F(EditLineTest, TheCursorShowsWhileWaitingWithTheInsertShapeAndHidesAfterwards) {
  screen().locate(5, 3);
  press(keys({"a", key::ins, key::enter}));
  editLine(screen(), keyboard());
  using platform::CursorView;
  std::vector<CursorView> cursors;
  for (const Shown& shown : watchingKeyboard.shownWhileWaiting) cursors.push_back(shown.cursor);
  // One entry per wait, as shown, row, column, start line, end line. The a moves the cursor from
  // column 3 to 4, and Ins raises the start line from 7 to 4 without moving it.
  EXPECT_EQ(cursors, (std::vector<CursorView>{{true, 5, 3, 7, 7}, {true, 5, 4, 7, 7}, {true, 5, 4, 4, 7}}));
  EXPECT_FALSE(host.display.lastShown().cursor.shown);

  typeAhead(keys({"b", key::enter}));
  editLine(screen(), keyboard());
  EXPECT_EQ(watchingKeyboard.shownWhileWaiting.size(), 3u) << "keys that wait need no wait";
}

TEST_F(EditLineTest, ACursorThatIsOnStaysHiddenWhileTypedAheadKeysAreHandled) {
  screen().locate(5, 3, 1);
  const std::size_t shownBefore = host.display.shown().size();
  typeAhead(keys({"ab"}));
  press({key::enter});
  editLine(screen(), keyboard());
  const std::vector<Shown>& shown = host.display.shown();
  // Looks for the first new frame that holds the typed text, two blanks in front because the line
  // starts at column 3. The search begins at shownBefore so that frames from the set-up don't
  // count.
  const auto typed = std::find_if(shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown.end(),
                                  [](const Shown& frame) { return rowText(frame, 5) == "  ab"; });
  ASSERT_NE(typed, shown.end());
  EXPECT_FALSE(typed->cursor.shown);
  EXPECT_TRUE(shown.back().cursor.shown) << "shown again after the line";
}

TEST_F(EditLineTest, APendingWrapMovesTheLineToTheNextRowFirst) {
  for (int startRow : {5, 42}) {
    SCOPED_TRACE(startRow);
    screen().locate(startRow, 1);
    // Forty characters from column 1 leave the cursor past the row's end with the wrap still to
    // come. The editor carries it out before the first key, otherwise ab would start beside the
    // full row.
    for (int i = 0; i < 40; ++i) screen().writeCharacter('x');
    press(keys({"ab", key::enter}));
    EXPECT_EQ(editLine(screen(), keyboard()), "ab");
    const int lineRow = startRow == 42 ? 42 : startRow + 1;  // on the viewport's bottom the lines shift up
    EXPECT_EQ(row(lineRow - 1), std::string(40, 'x'));
    EXPECT_EQ(row(lineRow), "ab");
    EXPECT_EQ(cursor(), std::make_pair(lineRow, 3));
  }
}

TEST_F(EditLineTest, TheCursorFollowsTheTextOverTheEndOfARow) {
  screen().locate(1, 38);
  // From column 38 the a, b and c fill columns 38 to 40, so the cursor goes to (2, 1) and d puts
  // it at (2, 2). The two Backspaces lead back over the row's end to (1, 40) and blank the cells
  // of d and c.
  press(keys({"abc", "d", key::backspace, key::backspace, key::enter}));
  EXPECT_EQ(editLine(screen(), keyboard()), "ab");
  EXPECT_EQ(row(1), std::string(37, ' ') + "ab");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(cursor(), std::make_pair(1, 40));
  using Cursor = std::pair<int, int>;
  // after c the cursor stands on the next row, where index 3 is shown
  EXPECT_EQ(cursorsWhileWaiting(),
            (std::vector<Cursor>{{1, 38}, {1, 39}, {1, 40}, {2, 1}, {2, 2}, {2, 1}, {1, 40}}));
}

TEST_F(EditLineTest, CtrlTTogglesTheKeyLineAndLeavesTheLineAlone) {
  screen().locate(22, 28);
  // There are seven waits, one per key. waits[3] is the one for Left, with the label row on and
  // the cursor still at 28 + 2 = 30; waits[5] is the one for X, after Left has moved it to 29.
  press(keys({"ab", key::ctrl('T'), key::left, key::ctrl('T'), "X", key::enter}));
  EXPECT_EQ(editLine(screen(), keyboard()), "aX");
  const std::vector<Shown>& waits = watchingKeyboard.shownWhileWaiting;
  ASSERT_EQ(waits.size(), 7u);
  EXPECT_EQ(rowText(waits[3], 43), "1       2       3       4       5") << "after the first Ctrl-T";
  EXPECT_EQ(rowText(waits[3], 22), std::string(27, ' ') + "ab");
  EXPECT_EQ(std::make_pair(waits[3].cursor.row, waits[3].cursor.column), std::make_pair(22, 30));
  EXPECT_EQ(rowText(waits[5], 43), "") << "after the second";
  EXPECT_EQ(std::make_pair(waits[5].cursor.row, waits[5].cursor.column), std::make_pair(22, 29));
  EXPECT_FALSE(screen().keyLineShown());
}

TEST_F(EditLineTest, RedirectedBytesAreCharacterKeysAndTheirEndIsError62) {
  // The length 5 keeps the zero byte in the data. From a redirected stream that zero is a
  // character of the line, not the mark of an extended key.
  redirectInput(std::string("ab\0\xFE\x0b", 5));  // Ctrl-K takes the cursor home before the end
  try {
    editLine(screen(), keyboard());
    FAIL() << "the end of redirected input must raise an error";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.errorCode, error::inputPastEndOfFile);
  }
  // The four bytes before Ctrl-K stay on the screen. The error path moves the cursor from the
  // start to column 5, just after them.
  EXPECT_EQ(row(1), std::string("ab\0\xFE", 4));
  EXPECT_EQ(cursor(), std::make_pair(1, 5)) << "moved to the end of the text";
}

// Redirected standard input that notes what the display showed each time a byte was asked for.
class ReadWatchingStreams final : public platform::StandardStreams {
 public:
  ReadWatchingStreams(platform::ScriptedStreams& streams, const platform::ScriptedDisplay& display)
      : streams_(streams), display_(display) {}
  bool inputIsConsole() const override { return false; }
  bool outputIsConsole() const override { return true; }
  std::optional<std::uint8_t> readInputByte() override {
    // Noted before the byte is passed on, so an entry holds the echo of the bytes read earlier and
    // not of this one.
    shownAtRead.push_back(rowText(display_.lastShown(), 1));
    return streams_.readInputByte();
  }
  void writeOutputByte(std::uint8_t byte) override { streams_.writeOutputByte(byte); }
  std::vector<std::string> shownAtRead;

 private:
  // Both are references: the wrapped streams and the display have to outlive this object.
  platform::ScriptedStreams& streams_;
  const platform::ScriptedDisplay& display_;
};

TEST_F(EditLineTest, EachRedirectedByteIsShownBeforeTheNextIsRead) {
  host.streams.redirectInput("ab\r");
  redirected.input = true;
  ReadWatchingStreams streams(host.streams, host.display);
  // A keyboard of its own is needed here, since the fixture's reads from host.streams and would
  // bypass the watcher.
  Keyboard redirectedKeyboard(host.keyboard, streams, redirected);
  EXPECT_EQ(editLine(screen(), redirectedKeyboard), "ab");
  // a pipe may hold back its next byte until it sees the echo of the last
  EXPECT_EQ(streams.shownAtRead, (std::vector<std::string>{"", "a", "ab"}));
}

TEST_F(EditLineTest, RedirectedInputIsReadNoFurtherThanTheLine) {
  redirectInput("n\rrest");
  EXPECT_EQ(
      inputItems(screen(), keyboard(), "Play again?(y/n)", {.noQuestionMark = true, .stayOnLine = false}, 1),
      Items{"n"});
  // The bytes after the carriage return belong to later reads. An editor that fetched ahead would
  // lose the r.
  EXPECT_EQ(keyboard().readKey(), "r");
}

struct SplitCase {
  const char* name;
  const char* line;
  int count;
  std::optional<Items> items;
};

TEST(SplitItems, SplitsByQuotesAndCommasOrRefuses) {
  // A quoted item ends at its closing quote or at the end of the line, and commas and blanks
  // inside it stay. Before an item spaces, tabs and line feeds are skipped, but after an unquoted
  // one only spaces are removed, so a trailing tab stays. The number of items must match the count
  // exactly, and nullopt is a refusal.
  const SplitCase cases[] = {
      {"a letter", "n", 1, Items{"n"}},
      {"blanks before", " \t\nn", 1, Items{"n"}},
      {"a space after", "n ", 1, Items{"n"}},
      {"between quotes", "\"n\"", 1, Items{"n"}},
      {"no closing quote", "\"n", 1, Items{"n"}},
      {"a comma between quotes", "\"a,b\"", 1, Items{"a,b"}},
      {"blanks inside quotes stay", "\" n \"", 1, Items{" n "}},
      {"case stays", "N", 1, Items{"N"}},
      {"empty line", "", 1, Items{""}},
      {"only spaces", "   ", 1, Items{""}},
      {"only trailing spaces are removed", "a b\t", 1, Items{"a b\t"}},
      {"two items", "a , b", 2, Items{"a", "b"}},
      {"a quoted item then another", "\"a\" ,b ", 2, Items{"a", "b"}},
      {"an empty item after the comma", "a,", 2, Items{"a", ""}},
      {"a comma after the last item", "n,", 1, std::nullopt},
      {"one item too many", "n,y", 1, std::nullopt},
      {"a byte after the quotes", "\"n\"x", 1, std::nullopt},
      {"an item missing", "a", 2, std::nullopt},
      {"no comma between items", "\"a\" b", 2, std::nullopt},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(splitItems(c.line, c.count), c.items) << c.name;
  }
}

class InputItemsTest : public InputTest {};

TEST_F(InputItemsTest, TheGamePromptReadsAnAnswer) {
  // The prompt has 16 characters, so it fills columns 12 to 27 and the answer stands at 28.
  screen().locate(22, 12);
  press(keys({"n", key::enter}));
  EXPECT_EQ(
      inputItems(screen(), keyboard(), "Play again?(y/n)", {.noQuestionMark = true, .stayOnLine = false}, 1),
      Items{"n"});
  EXPECT_EQ(row(22), std::string(11, ' ') + "Play again?(y/n)n");
  EXPECT_EQ(screen().cell(1, 22, 28).character, 'n');
  EXPECT_EQ(cursor(), std::make_pair(23, 1));
}

TEST_F(InputItemsTest, ARefusedLineAsksAgainBelowRedoFromStart) {
  screen().locate(22, 12);
  // n,y holds two items where one is asked for. The refused line ends on row 22, row 23 stays
  // blank, the message takes row 24, and the second prompt starts at column 1 of row 25, which
  // puts its answer at 17.
  press(keys({"n,y", key::enter, "n", key::enter}));
  EXPECT_EQ(
      inputItems(screen(), keyboard(), "Play again?(y/n)", {.noQuestionMark = true, .stayOnLine = false}, 1),
      Items{"n"});
  EXPECT_EQ(row(22), std::string(11, ' ') + "Play again?(y/n)n,y");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(24), "Redo from start");
  EXPECT_EQ(row(25), "Play again?(y/n)n");
  EXPECT_EQ(screen().cell(1, 25, 17).character, 'n');
  EXPECT_EQ(cursor(), std::make_pair(26, 1));
}

TEST_F(InputItemsTest, ALineOverTwoRowsEndsOnTheRowWhereEnterWasTaken) {
  screen().locate(22, 12);
  // From column 28 thirteen letters fit on row 22 and seven go to row 23. Home brings the cursor
  // back to row 22 before Enter, so the line ends at (23, 1), on top of the second half of the
  // text.
  press(keys({"abcdefghijklmnopqrst", key::home, key::enter}));
  EXPECT_EQ(
      inputItems(screen(), keyboard(), "Play again?(y/n)", {.noQuestionMark = true, .stayOnLine = false}, 1),
      Items{"abcdefghijklmnopqrst"});
  EXPECT_EQ(row(22), std::string(11, ' ') + "Play again?(y/n)abcdefghijklm");
  EXPECT_EQ(row(23), "nopqrst");
  EXPECT_EQ(cursor(), std::make_pair(23, 1));
}

TEST_F(InputItemsTest, KeysWaitingBeforeThePromptAreTypedAtIt) {
  // Right on an empty line types a space and Up beeps, so the line is a space and n. The space is
  // seen on the screen but is skipped when the line is split.
  typeAhead({key::right, key::up, {'n', 0x31}});
  screen().locate(22, 12);
  press({key::enter});
  EXPECT_EQ(
      inputItems(screen(), keyboard(), "Play again?(y/n)", {.noQuestionMark = true, .stayOnLine = false}, 1),
      Items{"n"});
  EXPECT_EQ(row(22), std::string(11, ' ') + "Play again?(y/n) n");
  EXPECT_EQ(beeps(), 1);
}

TEST_F(InputItemsTest, TheQuestionMarkAndStayingOnTheLine) {
  screen().locate(3, 1);
  press(keys({"a,b", key::enter}));
  EXPECT_EQ(inputItems(screen(), keyboard(), "Name", {.noQuestionMark = false, .stayOnLine = true}, 2),
            (Items{"a", "b"}));
  EXPECT_EQ(row(3), "Name? a,b");
  // Name? and its space take 6 columns and a,b takes 3, so the cursor stays at column 10 when
  // Enter doesn't end the row.
  EXPECT_EQ(cursor(), std::make_pair(3, 10));
}

TEST(InputItemsProgram, TheBreakKeyEndsTheProgramWithBreakAfterTheTypedText) {
  for (KeyStroke breakKey : {key::ctrl('C'), key::ctrlBreak}) {
    SCOPED_TRACE(int(breakKey.character));
    platform::ScriptedPlatform host;
    // A step per key, so the program has to wait for each. Left puts the cursor inside the text
    // before the break, and the x is there for the prompt that holds the program open at the end.
    for (KeyStroke stroke : keys({"ab", key::left, breakKey, "x"})) host.keyboard.addStep({{}, {stroke}});
    std::string shownRow;
    const int status = runProgram(host.platform(), [&](Machine& machine) {
      TextScreen& screen = machine.screen();
      screen.setSize(40, 43);
      screen.setTextMode(0, omitted, 1, 1);
      screen.locate(22, 12, 0);
      inputItems(screen, machine.keyboard(), "Play again?(y/n)",
                 {.noQuestionMark = true, .stayOnLine = false}, 1);
    });
    EXPECT_EQ(status, exitStatus::breakAtInput);
    EXPECT_EQ(host.streams.output(), "*Break*\r\nHit any key to return to system\r\n");
    EXPECT_TRUE(host.keyboard.scriptDone()) << "the x answers the return prompt";
  }
}

TEST(CompareStrings, ComparesBytesAsUnsigned) {
  struct Case {
    const char* name;
    std::string a;
    std::string b;
    int sign;
  };
  // 0xE9 is negative where char is signed, so a signed comparison would put it before z. The zero
  // byte needs an explicit length of 2 to be part of the string.
  const Case cases[] = {
      {"equal", "n", "n", 0},
      {"case matters", "n", "N", 1},
      {"empty before anything", "", "n", -1},
      {"a prefix is smaller", "n", "n ", -1},
      {"high bytes are large", "\xE9", "z", 1},
      {"a zero byte counts", std::string("a\0", 2), "a", 1},
  };
  for (const Case& c : cases) {
    const int result = compareStrings(c.a, c.b);
    // Reduced to -1, 0 or 1, because the test relies on the sign of the result and not on its
    // size.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.name;
  }
}

}  // namespace
}  // namespace cavedart::testing_input
