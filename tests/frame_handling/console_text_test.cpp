/*
 * Tests how console text is laid over a page, on a page small enough to spell out each expected
 * result as lines of characters. The helpers write a string byte by byte into a new ConsoleText,
 * overlay it on a dotted page and turn the cells back into text. The last test takes the same path
 * through ShownPage, where keeping a page, writing and invalidating mark it changed and toDraw
 * clears the mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_handling/console_text.hpp"
#include "frame_handling/shown_page.hpp"

namespace cavedart::platform {
namespace {

constexpr int columns = 6;
constexpr int rows = 3;

// A page of dots in yellow on blue, with its rows numbered in the first column.
std::vector<Cell> dottedPage() {
  std::vector<Cell> page(columns * rows, Cell{'.', 0x1E});
  // The digits tell the rows apart, so a scroll shows: the top line then begins with 2.
  for (int row = 0; row < rows; ++row) page[row * columns].character = static_cast<std::uint8_t>('1' + row);
  return page;
}

// The page's characters, a row a line.
std::string picture(const std::vector<Cell>& page) {
  // Attributes are left out here, so colours have to be checked on the cells themselves.
  std::string text;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column)
      text += static_cast<char>(page[row * columns + column].character);
    text += '\n';
  }
  return text;
}

std::vector<Cell> overlaid(const std::string& text, int cursorRow, int cursorColumn) {
  ConsoleText console;
  // The cursor goes with every byte, but the first write alone settles where the text starts.
  for (char c : text) console.write(static_cast<std::uint8_t>(c), cursorRow, cursorColumn);
  return console.overlay(dottedPage(), columns, rows);
}

TEST(ConsoleText, ShowsAsATeletypeWritesFromTheCursor) {
  struct Case {
    const char* name;
    std::string text;
    int cursorRow;
    int cursorColumn;
    const char* expected;
  };
  // Cursor positions count from 1. In the scrolling case x lands on row 3, the line feed moves the
  // page up one row, and y starts a new row of spaces. In the case filled to its end, b takes
  // column 6 and the wrap is held back; wrapping at once would let the line feed carry c to row 3
  // instead of row 2.
  const Case cases[] = {
      {"text follows the typed answer on its line", "*Br", 2, 3, "1.....\n2.*Br.\n3.....\n"},
      {"a line break goes to the next line's start", "ab\r\ncd", 1, 4, "1..ab.\ncd....\n3.....\n"},
      {"a full row wraps", "abcdef", 2, 4, "1.....\n2..abc\ndef...\n"},
      {"a line feed on the last row scrolls the page", "x\r\ny", 3, 2, "2.....\n3x....\ny     \n"},
      {"the bell and a carriage return draw nothing", "ab\a\rc", 1, 2, "cab...\n2.....\n3.....\n"},
      {"a backspace steps back over a cell", "ab\bc", 1, 2, "1ac...\n2.....\n3.....\n"},
      {"a row filled to its end wraps only with the next character", "ab\r\nc", 1, 5,
       "1...ab\nc.....\n3.....\n"},
      {"a cursor below the page starts on the last row", "z", 9, 6, "1.....\n2.....\n3....z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(picture(overlaid(c.text, c.cursorRow, c.cursorColumn)), c.expected);
  }
}

TEST(ConsoleText, TextIsLightGreyAndTheRestKeepsItsColours) {
  std::vector<Cell> page = overlaid("ab", 1, 2);
  // Column 2 of the first row is index 1; index 3 is the first cell after the text and must keep
  // the page's own attribute.
  EXPECT_EQ(page[1], (Cell{'a', ConsoleText::attribute}));
  EXPECT_EQ(page[2], (Cell{'b', ConsoleText::attribute}));
  EXPECT_EQ(page[3], (Cell{'.', 0x1E}));
}

TEST(ConsoleText, KeepsWhereItStartedAndEveryByte) {
  ConsoleText console;
  console.write('a', 2, 2);
  console.write('\r', 1, 1);  // later positions do not move the text
  console.write('\n', 1, 1);
  console.write('b', 1, 1);
  EXPECT_EQ(picture(console.overlay(dottedPage(), columns, rows)), "1.....\n2a....\nb.....\n");
  // The control bytes are kept as they came, though they draw nothing on the page.
  EXPECT_EQ(console.written(), "a\r\nb");
}

TEST(ConsoleText, EchoesItsLinesWithTheGlyphsSpelledAsAsked) {
  ConsoleText console;
  // The escape \x01 ends before z, which is no hexadecimal digit, so code 1 and z are two bytes.
  for (char c : std::string("ab\a\r\n\x01z\b")) console.write(static_cast<std::uint8_t>(c), 1, 1);
  std::string echo =
      console.echo([](std::uint8_t code, std::string& out) { out += "<" + std::to_string(code) + ">"; });
  // The bell is dropped and the line break passes through unchanged, while the other bytes go to
  // the callback. That includes the backspace, spelled <8> here although the overlay moves back
  // for it.
  EXPECT_EQ(echo, "<97><98>\r\n<1><122><8>");
}

// A host presents at its own pace, after the program has drawn on: what it keeps is a copy.
TEST(ShownPage, KeepsACopyAndLaysTheConsolesTextOverIt) {
  std::vector<Cell> page = dottedPage();
  ShownPage shown;
  EXPECT_FALSE(shown.kept());
  EXPECT_FALSE(shown.changed());
  shown.keep(DisplayFrame{page, columns, rows, true, CursorView{true, 2, 3, 6, 7}});
  // Overwrites the caller's cells after keep; had ShownPage only referred to them, the picture
  // below would be all x.
  page.assign(page.size(), Cell{'x', 0x07});
  EXPECT_TRUE(shown.kept());
  EXPECT_TRUE(shown.changed());

  // The two iterators come from separate calls, so a second toDraw with nothing changed must give
  // the same storage.
  std::vector<Cell> drawn(shown.toDraw().cells.begin(), shown.toDraw().cells.end());
  EXPECT_FALSE(shown.changed());
  EXPECT_EQ(picture(drawn), "1.....\n2.....\n3.....\n");

  // The console's text starts at the shown page's cursor.
  for (char c : std::string("ok")) shown.writeConsole(static_cast<std::uint8_t>(c));
  // Console text alone calls for a new drawing, without another keep.
  EXPECT_TRUE(shown.changed());
  const DisplayFrame& withText = shown.toDraw();
  drawn.assign(withText.cells.begin(), withText.cells.end());
  EXPECT_EQ(picture(drawn), "1.....\n2.ok..\n3.....\n");
  // The overlay changes cells only; the cursor stays the kept frame's and does not follow the
  // text.
  EXPECT_EQ(withText.cursor, shown.frame().cursor);
  EXPECT_EQ(shown.console().written(), "ok");

  // Asks for a redraw with no new content, so the same picture, console text included, must come
  // out again.
  shown.invalidate();
  EXPECT_TRUE(shown.changed());
  drawn.assign(shown.toDraw().cells.begin(), shown.toDraw().cells.end());
  EXPECT_EQ(picture(drawn), "1.....\n2.ok..\n3.....\n");
}

}  // namespace
}  // namespace cavedart::platform
