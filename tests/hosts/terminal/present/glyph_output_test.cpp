#include "hosts/terminal/present/glyph_output.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace cavedart::platform::terminal {
namespace {

// In a terminal that draws glyphs of ambiguous width two columns wide, each cell still takes exactly
// its columns: such a glyph gives way to its stand-in.
TEST(GlyphTable, GlyphsOfAmbiguousWidthKeepTheGrid) {
  struct Case {
    const char* name;
    std::uint8_t code;
    int cellColumns;
    bool ambiguousWide;
    std::string_view glyph;
  } cases[] = {
      {"rock, one column", 0xB2, 1, false, "▓"},
      {"rock, two columns", 0xB2, 2, false, "▓▓"},
      {"rock drawn wide, one column: its stand-in", 0xB2, 1, true, "#"},
      {"rock drawn wide, two columns: its stand-in twice", 0xB2, 2, true, "##"},
      {"the cave's edge drawn wide, one column", 0xF7, 1, true, "~"},
      {"a box corner drawn wide, two columns, with its stroke", 0xDA, 2, true, "+-"},
      {"a light shade is never wide", 0xB0, 1, true, "░"},
      {"the right half block: its full block half is a stand-in", 0xDE, 2, true, " #"},
      {"a letter", 'A', 2, true, "A "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphTable(true, c.cellColumns, c.ambiguousWide).glyphOf(c.code), c.glyph) << c.name;
  }
}

}  // namespace
}  // namespace cavedart::platform::terminal
