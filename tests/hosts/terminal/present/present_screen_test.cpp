// What the terminal shows of a presented page: glyphs, colours, widths and place.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "hosts/terminal/present/colour_palette.hpp"
#include "hosts/terminal/present/presenter.hpp"
#include "pc_text/code_page_437.hpp"
#include "tests/hosts/terminal/present/present_emulator.hpp"
#include "tests/hosts/terminal/present/present_page.hpp"

namespace cavedart::platform::terminal {
namespace {

constexpr TerminalSize narrowTerminal{40, 43};  // one column a cell
constexpr TerminalSize wideTerminal{80, 43};    // two columns a cell

// A page with every code once in its first rows, or every attribute byte, in the order
// 0, 129, 2, 131, ... that turns blink on and off from one cell to the next.
int attributeAt(int cell) {
  // 129 is odd, so the 256 products are all different modulo 256 and each attribute occurs once.
  // An odd cell gets its own number with bit 7 flipped: cell 1 gives 129 and cell 129 gives 1.
  return cell * 129 % 256;
}
// On the default 40 columns the 256 cells fill rows 0 to 5 and the first 16 columns of row 6; the
// rest of the page stays blank. The tests find a cell again as row cell / 40, column cell % 40.
TestPage everyByte(bool asAttributes) {
  TestPage page;
  for (int cell = 0; cell < 256; ++cell) {
    page.cells[cell] = asAttributes ? Cell{'A', static_cast<std::uint8_t>(attributeAt(cell))}
                                    : Cell{static_cast<std::uint8_t>(cell), 7};
  }
  return page;
}

// The usual 256-colour palette above 15 (libvterm's own cube differs from the terminals'): the
// 6 × 6 × 6 cube on levels 0, 95, 135, ..., 255, then greys 8, 18, ..., 238.
Rgb xtermRgb(int index) {
  auto level = [](int step) { return static_cast<std::uint8_t>(step == 0 ? 0 : 55 + 40 * step); };
  if (index >= 232) {
    auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
  }
  return Rgb{level((index - 16) / 36), level((index - 16) / 6 % 6), level((index - 16) % 6)};
}

// Each call uses a new Presenter, so the output cannot lean on a frame that the same object drew
// before.
void show(Emulator& emulator, TerminalTraits traits, const TestPage& page, TerminalSize size) {
  Presenter presenter(traits);
  std::string out;
  presenter.present(page.frame(), size, out);
  emulator.feed(out);
}

TEST(PresentColours, EachDepthShowsEveryAttribute) {
  // The PC's colour order on the ANSI one: red and blue change places
  constexpr std::array<int, 16> ansiOfPc = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  struct Case {
    const char* name;
    ColourDepth depth;
  };
  // One page is drawn at three depths. Cell 1, for example, holds attribute 129: colour 1 on 0,
  // blinking. In 16 colours its foreground must be index 4, since the PC's blue is 1 and the ANSI
  // one is 4.
  for (Case test : {Case{"truecolour", ColourDepth::trueColour}, Case{"256 colours", ColourDepth::palette256},
                    Case{"16 colours", ColourDepth::ansi16}}) {
    SCOPED_TRACE(test.name);
    Emulator emulator(narrowTerminal);
    show(emulator, TerminalTraits{test.depth, true}, everyByte(true), narrowTerminal);
    for (int cell = 0; cell < 256; ++cell) {
      int attribute = attributeAt(cell);
      SCOPED_TRACE(testing::Message() << "attribute " << attribute);
      Emulator::SeenCell seen = emulator.cell(cell / 40, cell % 40);
      int foreground = attribute & 15;
      int background = (attribute >> 4) & 7;
      EXPECT_EQ(seen.glyph, "A");
      EXPECT_EQ(seen.blink, attribute >= 128);
      // Bright colours have to come from the colour itself; bold or reverse would change the look
      // on some terminals.
      EXPECT_FALSE(seen.bold || seen.reverse);
      switch (test.depth) {
        case ColourDepth::trueColour:
          // VTermColor is a union, so its kind is asserted before a member is read. A failed
          // ASSERT ends the whole test, the remaining depths included.
          ASSERT_TRUE(VTERM_COLOR_IS_RGB(&seen.foreground) && VTERM_COLOR_IS_RGB(&seen.background));
          EXPECT_EQ(emulator.rgbOf(seen.foreground), vgaPalette[foreground]);
          EXPECT_EQ(emulator.rgbOf(seen.background), vgaPalette[background]);
          break;
        case ColourDepth::palette256:
          for (auto [colour, pc] :
               {std::pair{seen.foreground, foreground}, std::pair{seen.background, background}}) {
            ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&colour));
            EXPECT_GE(colour.indexed.idx, 16) << "the themed colours 0..15 are not used";
            Rgb rgb = xtermRgb(colour.indexed.idx);
            Rgb vga = vgaPalette[pc];
            // The limit is on the sum over the three channels: differences of 5, 10 and 15 pass,
            // while 31 in a single channel fails.
            EXPECT_LE(
                std::abs(rgb.red - vga.red) + std::abs(rgb.green - vga.green) + std::abs(rgb.blue - vga.blue),
                30);
          }
          break;
        default:
          ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&seen.foreground) && VTERM_COLOR_IS_INDEXED(&seen.background));
          EXPECT_EQ(seen.foreground.indexed.idx, ansiOfPc[foreground]);
          EXPECT_EQ(seen.background.indexed.idx, ansiOfPc[background]);
          break;
      }
    }
  }
}

TEST(PresentColours, BlackAndWhiteShowsAttributesAsAMonochromeDisplay) {
  struct Case {
    const char* name;
    ColourDepth depth;
    bool colourEnabled;
  };
  // Two separate causes must lead to the same picture: a terminal without colour, and a page with
  // colour switched off on a terminal that has it.
  for (Case test : {Case{"terminal without colour", ColourDepth::none, true},
                    Case{"colour switched off", ColourDepth::trueColour, false}}) {
    SCOPED_TRACE(test.name);
    TestPage page = everyByte(true);
    page.colourEnabled = test.colourEnabled;
    Emulator emulator(narrowTerminal);
    show(emulator, TerminalTraits{test.depth, true}, page, narrowTerminal);
    for (int cell = 0; cell < 256; ++cell) {
      int attribute = attributeAt(cell);
      SCOPED_TRACE(testing::Message() << "attribute " << attribute);
      Emulator::SeenCell seen = emulator.cell(cell / 40, cell % 40);
      int foreground = attribute & 15;
      int background = (attribute >> 4) & 7;
      // These are the backgrounds with bit 1, green, set. Attribute 0x70 is therefore shown in
      // reverse, and 0x1E, on background 1, is not.
      bool lightBackground = background == 2 || background == 3 || background == 6 || background == 7;
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&seen.foreground) && VTERM_COLOR_IS_DEFAULT_BG(&seen.background));
      EXPECT_EQ(seen.reverse, lightBackground);
      // A hidden character is a blank, so its bold and blink are left open. The background has
      // only three bits: 0x11 is hidden, but 0x19 is colour 9 on 1 and must show in bold.
      if (foreground != background) {
        EXPECT_EQ(seen.bold, foreground >= 8);
        EXPECT_EQ(seen.blink, attribute >= 128);
      }
      EXPECT_EQ(seen.glyph, foreground == background ? " " : "A") << "same colour on itself is hidden";
    }
  }
}

TEST(PresentGlyphs, EveryCodeIsItsGlyphInItsOwnCell) {
  // Codes such as 0x07, 0x0D, 0x1B and 0x9B must never act on the terminal
  Emulator emulator(narrowTerminal);
  show(emulator, TerminalTraits{ColourDepth::trueColour, true}, everyByte(false), narrowTerminal);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(emulator.cell(code / 40, code % 40).glyph, glyphText(static_cast<std::uint8_t>(code)))
        << "code " << code;
  }
  EXPECT_FALSE(emulator.cursorVisible());
  // Code 255 is in row 6, so row 7 is the first without any codes. Text pushed down by a code that
  // acted as a control would show up here.
  EXPECT_EQ(emulator.rowText(7), std::string(40, ' '));
}

TEST(PresentGlyphs, AsciiStandInsArePrintableAndKeepTheirCells) {
  for (TerminalSize size : {narrowTerminal, wideTerminal}) {
    SCOPED_TRACE(testing::Message() << size.columns << " columns");
    Emulator emulator(size);
    show(emulator, TerminalTraits{ColourDepth::ansi16, false}, everyByte(false), size);
    int cellColumns = size.columns / 40;
    for (int code = 0; code < 256; ++code) {
      // In the wide terminal both columns of a cell are checked, so the second one must be plain
      // ASCII too.
      for (int part = 0; part < cellColumns; ++part) {
        std::string glyph = emulator.cell(code / 40, (code % 40) * cellColumns + part).glyph;
        // One byte means exactly one ASCII character, and the check also guards the access to
        // glyph[0].
        ASSERT_EQ(glyph.size(), 1u) << "code " << code;
        EXPECT_TRUE(glyph[0] >= 0x20 && glyph[0] <= 0x7E) << "code " << code;
      }
    }
  }
  struct Case {
    const char* name;
    std::uint8_t code;
    const char* narrow;
    const char* wide;
  };
  for (Case test :
       {Case{"letter", 'A', "A", "A "}, Case{"rock", 0xB2, "#", "##"}, Case{"cave edge", 0xF7, "~", "~~"},
        Case{"accented letter", 0x82, "e", "e "}, Case{"corner leading right", 0xDA, "+", "+-"},
        Case{"arrow left, code of Escape", 0x1B, "<", "< "}}) {
    SCOPED_TRACE(test.name);
    for (TerminalSize size : {narrowTerminal, wideTerminal}) {
      TestPage page;
      page.at(1, 1) = Cell{test.code, 7};
      Emulator emulator(size);
      show(emulator, TerminalTraits{ColourDepth::ansi16, false}, page, size);
      // Takes just the first cell: one column of 40, two of 80.
      EXPECT_EQ(emulator.rowText(0).substr(0, size.columns / 40),
                size == wideTerminal ? test.wide : test.narrow);
    }
  }
}

TEST(PresentGlyphs, DoubleWidthKeepsTextReadableAndRockSolid) {
  struct Case {
    const char* name;
    std::uint8_t code;
    const char* shown;  // the cell's two columns
  };
  for (Case test : {Case{"letter and a blank", 'A', "A "}, Case{"star of the cave", '*', "* "},
                    Case{"rock drawn twice", 0xB2, "▓▓"}, Case{"cave edge drawn twice", 0xF7, "≈≈"},
                    Case{"full block", 0xDB, "██"}, Case{"corner with its stroke", 0xDA, "┌─"},
                    Case{"double corner with its stroke", 0xC9, "╔═"}, Case{"vertical line", 0xB3, "│ "},
                    Case{"corner closing to the left", 0xBF, "┐ "}, Case{"left half block", 0xDD, "█ "},
                    Case{"right half block", 0xDE, " █"}}) {
    SCOPED_TRACE(test.name);
    TestPage page;
    page.at(1, 1) = Cell{test.code, 7};
    Emulator emulator(wideTerminal);
    show(emulator, TerminalTraits{ColourDepth::trueColour, true}, page, wideTerminal);
    EXPECT_EQ(emulator.cell(0, 0).glyph + emulator.cell(0, 1).glyph, test.shown);
  }
  // Every other code: its glyph, then a blank, itself again or a horizontal stroke
  Emulator emulator(wideTerminal);
  show(emulator, TerminalTraits{ColourDepth::trueColour, true}, everyByte(false), wideTerminal);
  for (int code = 0; code < 256; ++code) {
    // A half block is half a cell, which is one whole column when the cell has two. It becomes a
    // full block beside a blank, so its left column is not the code's own glyph; the table above
    // covers both.
    if (code == 0xDD || code == 0xDE) continue;
    std::string glyph = glyphText(static_cast<std::uint8_t>(code));
    std::string right = emulator.cell(code / 40, code % 40 * 2 + 1).glyph;
    EXPECT_EQ(emulator.cell(code / 40, code % 40 * 2).glyph, glyph) << "code " << code;
    EXPECT_TRUE(right == " " || right == glyph || right == "─" || right == "═") << "code " << code;
  }
}

TEST(PresentPlace, PageIsCentredOneOrTwoColumnsACell) {
  struct Case {
    const char* name;
    TerminalSize size;
    PagePlace place;
  };
  TestPage page;
  // The text touches the first and the last cell of the page, so a shift or a lost edge is
  // noticed. The middle row has glyphs that are drawn twice and one that is not.
  page.put(1, 1, "AB", 0x1E);
  page.put(21, 18, "\xB2\xF7*", 0x0A);
  page.put(43, 39, "YZ", 0x8C);
  // The margins are half of what is left over, rounded down: 101 columns leave 21 beside 80, so
  // left is 10, and 50 rows leave 7, so top is 3. With 79 columns a doubled page no longer fits,
  // so a cell takes one column and left is 39 / 2 = 19.
  for (Case test : {Case{"exactly twice the columns", {80, 43}, {0, 0, 2}},
                    Case{"larger, odd margins", {101, 50}, {3, 10, 2}},
                    Case{"one column short of twice", {79, 43}, {0, 19, 1}},
                    Case{"exactly the page", {40, 43}, {0, 0, 1}}}) {
    SCOPED_TRACE(test.name);
    Emulator emulator(test.size);
    // Fills the screen with x first, so the margin check fails unless the presenter clears what
    // was there before.
    emulator.feed(std::string(static_cast<std::size_t>(test.size.columns) * test.size.rows, 'x'));
    show(emulator, TerminalTraits{ColourDepth::trueColour, true}, page, test.size);
    expectShowsPage(emulator, test.size, page, test.place);
    EXPECT_EQ(Presenter::sizeNeeded(40, 43, test.size), (TerminalSize{40 * test.place.cellColumns, 43}));
  }
}

TEST(PresentPlace, ThePlayerChoosesTheCellWidth) {
  struct Case {
    const char* name;
    TerminalSize size;
    int cellColumns;
    PagePlace place;
  };
  TestPage page;
  page.put(1, 1, "AB", 0x1E);
  page.put(43, 39, "YZ", 0x8C);
  // The same terminal is used twice and only the chosen width differs. One column a cell leaves 40
  // columns over, hence left 20, where the automatic choice would have doubled the page.
  for (Case test : {Case{"one column in a wide terminal", {80, 43}, 1, {0, 20, 1}},
                    Case{"two columns in a wide terminal", {80, 43}, 2, {0, 0, 2}}}) {
    SCOPED_TRACE(test.name);
    Emulator emulator(test.size);
    Presenter presenter(TerminalTraits{ColourDepth::trueColour, true}, test.cellColumns);
    std::string out;
    presenter.present(page.frame(), test.size, out);
    emulator.feed(out);
    expectShowsPage(emulator, test.size, page, test.place);
  }
  // Two columns a cell do not fit in fewer than 80: the notice says what is needed
  EXPECT_FALSE(Presenter::fits(40, 43, {79, 43}, 2));
  Emulator emulator({79, 43});
  Presenter presenter(TerminalTraits{ColourDepth::trueColour, true}, 2);
  std::string out;
  presenter.present(TestPage().frame(), {79, 43}, out);
  emulator.feed(out);
  bool noticeNamesTheNeed = false;
  // The notice may stand in any row, so all are searched, but its size must lie within a single
  // row.
  for (int row = 0; row < 43; ++row)
    noticeNamesTheNeed |= emulator.rowText(row).find("80 x 43") != std::string::npos;
  EXPECT_TRUE(noticeNamesTheNeed);
}

}  // namespace
}  // namespace cavedart::platform::terminal
