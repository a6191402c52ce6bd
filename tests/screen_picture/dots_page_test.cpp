// Cells to dots: glyphs, colours, blinking, the border, the cursor, the black-and-white variant, and
// what an incremental draw changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pc_text/vga_palette.hpp"
#include "screen_picture/page_dots.hpp"

namespace cavedart::platform::dots {
namespace {

// 43 rows of 8 lines take 344 of the picture's 350 lines; the 6 left over belong to the border.
constexpr int cellHeight = 8;
constexpr std::uint8_t letterL = 'L';
constexpr std::uint8_t fullBlock = 0xDB;
constexpr std::uint8_t lacking = 0x01;

// 'L' shows the order of the bits and the last dot of a row; the block fills its cell; code 0x01 is
// missing; every other code is blank.
Font testFont() {
  Font font;
  font.present.fill(true);
  font.present[lacking] = false;
  // One byte per line, top line first, with the high bit as the leftmost dot: 0x80 lights the
  // first dot, 0xFE the first seven and 0x01 only the last.
  const std::uint8_t letter[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFE, 0x01};
  // A glyph takes 8 bytes starting at its code times 8, so 'L' (76) begins at byte 608.
  std::copy(letter, letter + 8, font.rows.begin() + letterL * 8);
  std::fill_n(font.rows.begin() + fullBlock * 8, 8, 0xFF);
  return font;
}

// A page with its cursor, border and colour switch; blank cells in white on black.
struct Page {
  int columns = 40;
  int rows = 43;
  std::vector<Cell> cells = std::vector<Cell>(40 * 43);
  CursorView cursor;
  int border = 0;
  bool colourEnabled = true;

  DisplayFrame frame() const { return DisplayFrame{cells, columns, rows, colourEnabled, cursor, border}; }
  // Every cell is blanked, not carried over, so a test must resize first and set its cells
  // afterwards. Cursor, border and colour switch keep their values.
  void resize(int newColumns, int newRows) {
    columns = newColumns;
    rows = newRows;
    cells.assign(static_cast<std::size_t>(columns) * rows, Cell{});
  }
  // Rows and columns count from 1, as in CursorView: at 40 columns, at(2, 3) is cell 1 * 40 + 3 -
  // 1 = 42. Nothing checks the range.
  Cell& at(int row, int column) { return cells[static_cast<std::size_t>(row - 1) * columns + column - 1]; }
};

// Both text widths fill the same 640 dots: 40 cells of 16 or 80 of 8.
int cellWidthOf(int columns) {
  return columns <= 40 ? 16 : 8;
}

// Where a cell must appear, worked out apart from the code under test. Row 3, column 5 at 40
// columns starts 64 dots right of and 16 lines below the inner corner of the border.
DotRect cellRect(int row, int column, int columns) {
  int width = cellWidthOf(columns);
  return DotRect{PageDots::borderWidth + (column - 1) * width,
                 PageDots::borderHeight + (row - 1) * cellHeight, width, cellHeight};
}

constexpr DotRect wholePicture{0, 0, PageDots::width, PageDots::height};

Rgba dotAt(const PageDots& dots, int x, int y) {
  return dots.dots()[static_cast<std::size_t>(y) * PageDots::width + x];
}

// Alpha is 255, so a dot matches only if it is opaque as well as of the right colour.
Rgba colour(int number) {
  Rgb rgb = vgaPalette[number];
  return Rgba{rgb.red, rgb.green, rgb.blue, 255};
}

Rgba grey(std::uint8_t level) {
  return Rgba{level, level, level, 255};
}

// The dots of a rectangle as rows of text, each dot the hex digit of its VGA colour ('?' for another).
std::string picture(const PageDots& dots, DotRect rect) {
  std::string text;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      Rgba dot = dotAt(dots, x, y);
      char digit = '?';
      for (int number = 0; number < 16; ++number) {
        if (colour(number) == dot) digit = "0123456789abcdef"[number];
      }
      text += digit;
    }
    text += '\n';
  }
  return text;
}

// The rectangles outside the cells: above, below, left and right of them.
std::vector<DotRect> borderRects(int columns, int rows) {
  int right = PageDots::borderWidth + columns * cellWidthOf(columns);
  int bottom = PageDots::borderHeight + rows * cellHeight;
  // The strips overlap at the corners, which does no harm because they are all expected in the one
  // border colour. At 80 x 25 the lower strip starts 200 lines below the upper border.
  return {DotRect{0, 0, PageDots::width, PageDots::borderHeight},
          DotRect{0, bottom, PageDots::width, PageDots::height - bottom},
          DotRect{0, 0, PageDots::borderWidth, PageDots::height},
          DotRect{right, 0, PageDots::width - right, PageDots::height}};
}

// An empty rectangle gives true, since there is no dot to differ.
bool allDots(const PageDots& dots, DotRect rect, Rgba expected) {
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      if (dotAt(dots, x, y) != expected) return false;
    }
  }
  return true;
}

// The first flag shows blinking text and the second shows the cursor; the two phases turn
// independently.
constexpr BlinkPhase allOn{true, true};

TEST(PageDots, ACellsGlyphInItsColours) {
  struct Case {
    const char* name;
    int columns;
    Cell cell;
    BlinkPhase phase;
    const char* expected;
  };
  // The low 4 bits of an attribute are the foreground, the next 3 the background and the top bit
  // blinking. 0x1E is colour e on 1; 0xC7 is blinking 7 on 4, so its hidden phase leaves plain 4.
  // 0x7C does not blink, and its foreground c keeps all 4 bits.
  const Case cases[] = {
      {"40 columns: every dot twice across", 40, Cell{letterL, 0x1E}, allOn,
       "ee11111111111111\n"
       "ee11111111111111\n"
       "ee11111111111111\n"
       "ee11111111111111\n"
       "ee11111111111111\n"
       "ee11111111111111\n"
       "eeeeeeeeeeeeee11\n"
       "11111111111111ee\n"},
      {"80 columns: once", 80, Cell{letterL, 0x1E}, allOn,
       "e1111111\n"
       "e1111111\n"
       "e1111111\n"
       "e1111111\n"
       "e1111111\n"
       "e1111111\n"
       "eeeeeee1\n"
       "1111111e\n"},
      {"blinking, in the phase that shows the text", 80, Cell{letterL, 0xC7}, BlinkPhase{true, false},
       "74444444\n"
       "74444444\n"
       "74444444\n"
       "74444444\n"
       "74444444\n"
       "74444444\n"
       "77777774\n"
       "44444447\n"},
      {"blinking, in the phase that hides it", 80, Cell{letterL, 0xC7}, BlinkPhase{false, true},
       "44444444\n"
       "44444444\n"
       "44444444\n"
       "44444444\n"
       "44444444\n"
       "44444444\n"
       "44444444\n"
       "44444444\n"},
      {"a bright foreground on the widest background", 80, Cell{letterL, 0x7C}, allOn,
       "c7777777\n"
       "c7777777\n"
       "c7777777\n"
       "c7777777\n"
       "c7777777\n"
       "c7777777\n"
       "ccccccc7\n"
       "7777777c\n"},
      {"a code the font lacks: an outlined box", 80, Cell{lacking, 0x1E}, allOn,
       "11111111\n"
       "1eeeeee1\n"
       "1e1111e1\n"
       "1e1111e1\n"
       "1e1111e1\n"
       "1e1111e1\n"
       "1eeeeee1\n"
       "11111111\n"},
  };
  Font font = testFont();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Page page;
    page.resize(test.columns, 43);
    // Set after resize(), which would blank it. A cell away from the page's edges has neighbours
    // on all four sides to check.
    page.at(3, 5) = test.cell;
    PageDots dots(font);
    dots.draw(page.frame(), test.phase);
    EXPECT_EQ(picture(dots, cellRect(3, 5, test.columns)), test.expected);
    // its neighbours stay blank: white on black
    for (DotRect beside : {cellRect(3, 4, test.columns), cellRect(3, 6, test.columns),
                           cellRect(2, 5, test.columns), cellRect(4, 5, test.columns)}) {
      EXPECT_TRUE(allDots(dots, beside, colour(0)));
    }
  }
}

TEST(PageDots, TheBorderFillsEverythingOutsideTheRows) {
  struct Case {
    const char* name;
    int columns;
    int rows;
    int border;
    int expected;
  };
  // The lines left below the rows are 350 - 43 * 8 = 6 and 350 - 25 * 8 = 150. For the last case,
  // 0x1E & 0x0F = 14.
  const Case cases[] = {
      {.name = "40 x 43: the border and the 6 lines below the rows",
       .columns = 40,
       .rows = 43,
       .border = 4,
       .expected = 4},
      {.name = "80 x 25: 150 lines below the rows", .columns = 80, .rows = 25, .border = 2, .expected = 2},
      {.name = "only the low 4 bits of the border colour count",
       .columns = 40,
       .rows = 43,
       .border = 0x1E,
       .expected = 14},
  };
  Font font = testFont();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Page page;
    page.resize(test.columns, test.rows);
    page.border = test.border;
    // Solid white cells make an error show in either direction: a cell that spills into the
    // border, or border colour that reaches into the cells.
    for (Cell& cell : page.cells) cell = Cell{fullBlock, 0x0F};
    PageDots dots(font);
    dots.draw(page.frame(), allOn);
    for (DotRect outside : borderRects(test.columns, test.rows)) {
      EXPECT_TRUE(allDots(dots, outside, colour(test.expected)));
    }
    DotRect cells{PageDots::borderWidth, PageDots::borderHeight, 640, test.rows * cellHeight};
    EXPECT_TRUE(allDots(dots, cells, colour(15)));
  }
}

TEST(PageDots, TheCursorIsABarAcrossItsCellInItsForeground) {
  struct Case {
    const char* name;
    int columns;
    CursorView cursor;
    BlinkPhase phase;
    const char* expected;
  };
  // The fields are shown, row, column, first line and last line. Lines count from 0 at the top of
  // the cell, so 7 to 7 is the bottom line and 4 to 7 the lower half.
  constexpr CursorView normal{true, 3, 5, 7, 7};
  constexpr CursorView insert{true, 3, 5, 4, 7};
  const Case cases[] = {
      {"normal: the bottom line", 40, normal, allOn,
       "cc11111111111111\n"
       "cc11111111111111\n"
       "cc11111111111111\n"
       "cc11111111111111\n"
       "cc11111111111111\n"
       "cc11111111111111\n"
       "cccccccccccccc11\n"
       "cccccccccccccccc\n"},
      {"insert: the lower half", 80, insert, allOn,
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "cccccccc\n"
       "cccccccc\n"
       "cccccccc\n"
       "cccccccc\n"},
      {"the bottom two lines", 80, CursorView{true, 3, 5, 6, 7}, allOn,
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "cccccccc\n"
       "cccccccc\n"},
      {"lines beyond 7 as line 7", 80, CursorView{true, 3, 5, 6, 12}, allOn,
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "cccccccc\n"
       "cccccccc\n"},
      {"a start below the end: no cursor", 80, CursorView{true, 3, 5, 7, 4}, allOn,
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "ccccccc1\n"
       "1111111c\n"},
      {"in its off phase", 80, insert, BlinkPhase{true, false},
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "ccccccc1\n"
       "1111111c\n"},
      {"hidden", 80, CursorView{false, 3, 5, 4, 7}, allOn,
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "c1111111\n"
       "ccccccc1\n"
       "1111111c\n"},
  };
  Font font = testFont();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Page page;
    page.resize(test.columns, 43);
    page.at(3, 5) = Cell{letterL, 0x1C};
    // The neighbour has a background of its own, 1, and no glyph dots, so a bar running on past
    // the cursor's cell would stand out.
    page.at(3, 6) = Cell{' ', 0x1E};
    page.cursor = test.cursor;
    PageDots dots(font);
    dots.draw(page.frame(), test.phase);
    EXPECT_EQ(picture(dots, cellRect(3, 5, test.columns)), test.expected);
    EXPECT_TRUE(allDots(dots, cellRect(3, 6, test.columns), colour(1))) << "only the cursor's cell";
  }
}

TEST(PageDots, BlackAndWhiteShowsEachColourAsTheGreyItSumsTo) {
  // The greys add up by colour bit: 1 is 19, 2 is 100 and 4 is 51, so 3 is 119 and 5 is 70; the
  // bright bit adds 85, so 9 is 104. Colour 6 is the exception, 101 instead of 151, while 14
  // follows the sum with 236.
  const std::uint8_t greys[16] = {0, 19, 100, 119, 51, 70, 101, 170, 85, 104, 185, 204, 136, 155, 236, 255};
  Font font = testFont();
  Page page;
  page.colourEnabled = false;
  page.border = 14;
  for (int number = 0; number < 16; ++number) {
    page.at(1, number + 1) = Cell{fullBlock, static_cast<std::uint8_t>(number)};
    // The second row tests the same greys as backgrounds. Only 3 bits are free for them, and
    // masking with 7 keeps the blink bit clear: number 9 gives attribute 0x10 and grey 19.
    page.at(2, number + 1) = Cell{' ', static_cast<std::uint8_t>((number & 7) << 4)};
  }
  PageDots dots(font);
  dots.draw(page.frame(), allOn);
  for (int number = 0; number < 16; ++number) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(allDots(dots, cellRect(1, number + 1, 40), grey(greys[number])));
    EXPECT_TRUE(allDots(dots, cellRect(2, number + 1, 40), grey(greys[number & 7])));
  }
  // The border goes through the same greys as the cells.
  EXPECT_TRUE(allDots(dots, DotRect{0, 0, PageDots::width, PageDots::borderHeight}, grey(greys[14])));
}

TEST(PageDots, WhetherTheFrameBlinks) {
  struct Case {
    const char* name;
    std::function<void(Page&)> change;
    bool blinks;
  };
  const Case cases[] = {
      {"nothing blinks", [](Page&) {}, false},
      {"a blinking cell",
       [](Page& page) {
         page.at(43, 40) = Cell{'x', 0x87};
       },
       true},
      {"a shown cursor",
       [](Page& page) {
         page.cursor = CursorView{true, 1, 1, 7, 7};
       },
       true},
      {"a cursor off the page",
       [](Page& page) {
         // Row 44 is one past the last of the page's 43 rows.
         page.cursor = CursorView{true, 44, 1, 7, 7};
       },
       false},
      {"a cursor of no lines",
       [](Page& page) {
         // The first line lies below the last, so the bar has no lines and there is nothing to
         // blink.
         page.cursor = CursorView{true, 1, 1, 7, 0};
       },
       false},
  };
  Font font = testFont();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Page page;
    test.change(page);
    PageDots dots(font);
    // Both phases are off, so the answer must come from what the frame holds and not from what is
    // visible at this moment.
    dots.draw(page.frame(), BlinkPhase{false, false});
    EXPECT_EQ(dots.blinks(), test.blinks);
  }
}

// One page changed step by step: each draw returns the rectangle of what it changed, and leaves the
// same dots as a first draw of that frame would.
TEST(PageDots, EachDrawChangesOnlyWhatChanged) {
  struct Step {
    const char* name;
    std::function<void(Page&)> change;
    BlinkPhase phase;
    DotRect expected;
  };
  // The smallest rectangle that covers both. Neither may be empty: a DotRect{} at 0,0 would
  // stretch the result to the picture's corner.
  auto union2 = [](DotRect a, DotRect b) {
    int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return DotRect{left, top, std::max(a.x + a.width, b.x + b.width) - left,
                   std::max(a.y + a.height, b.y + b.height) - top};
  };
  // The steps share one page and one PageDots, so each expected rectangle depends on the cells,
  // cursor and phase left by the steps before it. A step added or moved in the middle can change
  // what the later ones should expect.
  const Step steps[] = {
      {"the first draw: everything",
       [](Page& page) {
         // The blink bit is set, so this cell comes back in the later steps that turn the text
         // phase. The test font leaves 'A' blank, so those steps expect the cell's rectangle even
         // though none of its dots differ.
         page.at(10, 10) = Cell{'A', 0x8E};
       },
       allOn, wholePicture},
      {"the same frame: nothing", [](Page&) {}, allOn, DotRect{}},
      {"one cell",
       [](Page& page) {
         page.at(2, 3) = Cell{letterL, 0x1E};
       },
       allOn, cellRect(2, 3, 40)},
      {"the same code in another colour", [](Page& page) { page.at(2, 3).attribute = 0x2E; }, allOn,
       cellRect(2, 3, 40)},
      {"two cells",
       [](Page& page) {
         page.at(1, 1) = Cell{'x', 7};
         // With the cell at 1,1 this marks opposite corners, so the rectangle around both is the
         // whole text area: 40 * 16 = 640 by 43 * 8 = 344 dots.
         page.at(43, 40) = Cell{'y', 7};
       },
       allOn, DotRect{PageDots::borderWidth, PageDots::borderHeight, 640, 344}},
      {"the text phase turns: the blinking cell", [](Page&) {}, BlinkPhase{false, true},
       cellRect(10, 10, 40)},
      {"the cursor phase turns with no cursor shown: nothing", [](Page&) {}, BlinkPhase{false, false},
       DotRect{}},
      {"the cursor is shown",
       [](Page& page) {
         // The phase also goes from both off to both on in this step, so the blinking cell at
         // 10,10 changes along with the cursor's cell and the rectangle must cover the two.
         page.cursor = CursorView{true, 5, 6, 7, 7};
       },
       allOn, union2(cellRect(5, 6, 40), cellRect(10, 10, 40))},
      {"the cursor moves: both cells", [](Page& page) { page.cursor.column = 8; }, allOn,
       union2(cellRect(5, 6, 40), cellRect(5, 8, 40))},
      {"the cursor phase turns: its cell", [](Page&) {}, BlinkPhase{true, false}, cellRect(5, 8, 40)},
      {"the cursor takes the insert shape", [](Page& page) { page.cursor.startLine = 4; }, allOn,
       cellRect(5, 8, 40)},
      {"the border colour", [](Page& page) { page.border = 3; }, allOn, wholePicture},
      {"black and white", [](Page& page) { page.colourEnabled = false; }, allOn, wholePicture},
      {"80 x 25", [](Page& page) { page.resize(80, 25); }, allOn, wholePicture},
      {"a cell at 80 columns",
       [](Page& page) {
         page.at(25, 80) = Cell{'z', 7};
       },
       allOn, cellRect(25, 80, 80)},
  };
  Font font = testFont();
  Page page;
  PageDots dots(font);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(page);
    // A copy, taken before the draw overwrites the dots; the checks below compare against it.
    std::vector<Rgba> before = dots.dots();
    DotRect changed = dots.draw(page.frame(), step.phase);
    EXPECT_EQ(changed, step.expected);
    // A renderer with no history is the reference: a dot left stale by the incremental draw would
    // differ from it.
    PageDots fresh(font);
    fresh.draw(page.frame(), step.phase);
    EXPECT_TRUE(dots.dots() == fresh.dots()) << "the same dots as a first draw";
    // Every dot that moved lies in one of the changed areas, and they all lie in the rectangle.
    const std::vector<DotRect>& areas = dots.changedAreas();
    for (const DotRect& area : areas) {
      EXPECT_TRUE(area.x >= changed.x && area.y >= changed.y &&
                  area.x + area.width <= changed.x + changed.width &&
                  area.y + area.height <= changed.y + changed.height);
    }
    for (int y = 0; y < PageDots::height; ++y) {
      for (int x = 0; x < PageDots::width; ++x) {
        if (dotAt(dots, x, y) == before[static_cast<std::size_t>(y) * PageDots::width + x]) continue;
        // An assertion that stops the test, because one wrong area could otherwise report
        // thousands of dots.
        ASSERT_TRUE(std::any_of(areas.begin(), areas.end(),
                                [&](const DotRect& area) {
                                  return x >= area.x && x < area.x + area.width && y >= area.y &&
                                         y < area.y + area.height;
                                }))
            << "a dot outside the changed areas moved: " << x << "," << y;
      }
    }
    // A whole-picture step has no dots outside its rectangle to check.
    if (step.expected != wholePicture) {
      // outside the rectangle nothing moved
      for (int y = 0; y < PageDots::height; ++y) {
        for (int x = 0; x < PageDots::width; ++x) {
          bool inside = x >= changed.x && x < changed.x + changed.width && y >= changed.y &&
                        y < changed.y + changed.height;
          if (!inside) {
            ASSERT_EQ(dotAt(dots, x, y), before[static_cast<std::size_t>(y) * PageDots::width + x]);
          }
        }
      }
    }
  }
}

// What a display sends again: the cells that changed, along each row in as few rectangles as keep what
// is sent within twice the changed cells.
TEST(PageDots, TheChangedAreasAreTheRunsOfChangedCellsAlongEachRow) {
  // The area from firstColumn to lastColumn, both included, at 40 columns: run(2, 3, 7) is 5
  // cells, 80 dots wide.
  auto run = [](int row, int firstColumn, int lastColumn) {
    DotRect first = cellRect(row, firstColumn, 40);
    first.width *= lastColumn - firstColumn + 1;
    return first;
  };
  struct Case {
    const char* name;
    std::function<void(Page&)> change;
    std::vector<DotRect> expected;
  };
  const Case cases[] = {
      {"one cell", [](Page& page) { page.at(2, 3).character = 'a'; }, {cellRect(2, 3, 40)}},
      {"a run of three and a cell two on: one area, less than twice its changed cells",
       [](Page& page) {
         // Four cells changed and the joined area sends five, within the limit of eight.
         for (int column : {3, 4, 5, 7}) page.at(2, column).character = 'a';
       },
       {run(2, 3, 7)}},
      {"two cells with one between: one area",
       [](Page& page) {
         page.at(2, 10).character = 'a';
         // Two changed and three sent, within the limit of four.
         page.at(2, 12).character = 'a';
       },
       {run(2, 10, 12)}},
      {"two cells with three between: more than twice, so two areas",
       [](Page& page) {
         page.at(2, 10).character = 'a';
         // One area would send five cells for two changed, over the limit of four, so the cells
         // stay apart.
         page.at(2, 14).character = 'a';
       },
       {cellRect(2, 10, 40), cellRect(2, 14, 40)}},
      {"the ends of a row",
       [](Page& page) {
         page.at(7, 1).character = 'a';
         page.at(7, 40).character = 'a';
       },
       {cellRect(7, 1, 40), cellRect(7, 40, 40)}},
      {"a whole row",
       [](Page& page) {
         // Cells of a row lie side by side in the vector, so filling 40 from the first covers the
         // row exactly.
         std::fill_n(&page.at(43, 1), 40, Cell{'a', 7});
       },
       {run(43, 1, 40)}},
      {"cells one above the other",
       [](Page& page) {
         page.at(3, 3).character = 'a';
         // Areas are not joined from row to row, even where the cells touch.
         page.at(4, 3).character = 'a';
       },
       {cellRect(3, 3, 40), cellRect(4, 3, 40)}},
      {"the border and a cell: the whole picture",
       [](Page& page) {
         // A border change redraws everything, so the cell gets no area of its own beside the
         // whole picture.
         page.border = 1;
         page.at(3, 3).character = 'a';
       },
       {wholePicture}},
      {"nothing", [](Page&) {}, {}},
  };
  Font font = testFont();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Page page;
    PageDots dots(font);
    // The first draw reports the whole picture, so it has to be out of the way before the change.
    // The expected areas are those of the second draw alone.
    dots.draw(page.frame(), allOn);
    test.change(page);
    dots.draw(page.frame(), allOn);
    EXPECT_EQ(dots.changedAreas(), test.expected);
  }
}

TEST(PageDots, PagesOfOtherShapesDrawWhatFits) {
  struct Case {
    const char* name;
    int columns;
    int rows;
    std::size_t cells;
  };
  // At 8 lines a row, 50 rows need 400 lines; at 8 dots a column, 100 columns need 800 dots. The
  // last case gives 100 cells where 40 x 43 calls for 1720, so the draw must go by the cells it
  // has as well as by the geometry.
  const Case cases[] = {
      {.name = "no columns", .columns = 0, .rows = 43, .cells = 0},
      {.name = "more rows than the 350 lines hold", .columns = 40, .rows = 50, .cells = 40 * 50},
      {.name = "more columns than the 640 dots hold", .columns = 100, .rows = 43, .cells = 100 * 43},
      {.name = "fewer cells than the geometry", .columns = 40, .rows = 43, .cells = 100},
  };
  Font font = testFont();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<Cell> cells(test.cells, Cell{fullBlock, 0x0F});
    PageDots dots(font);
    // Row 50, column 90 lies off the page in all four cases, so the cursor's position has to be
    // checked too.
    dots.draw(DisplayFrame{cells, test.columns, test.rows, true, CursorView{true, 50, 90, 0, 7}, 1}, allOn);
    // The corner belongs to the border whatever the page's shape; colour 1 there shows that the
    // border was drawn and that no white cell reached it.
    EXPECT_EQ(dotAt(dots, 0, 0), colour(1));
  }
}

}  // namespace
}  // namespace cavedart::platform::dots
