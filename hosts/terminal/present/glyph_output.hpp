#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cavedart::platform::terminal {

// A plain ASCII character (0x20..0x7E) that stands for the glyph of a code page 437 code.
char asciiStandIn(std::uint8_t code);

// What the two terminal columns of a double-width cell show, as code page 437 codes. Text is its glyph
// and a blank, so it stays readable; shades, blocks and the horizontal strokes (─ ═ ≡ ≈ ▬) are drawn
// twice so that rock looks solid; a box corner or joint that leads right is followed by its stroke;
// the half blocks ▌ ▐ fill the half of the cell they stand for.
struct ColumnCodes {
  std::uint8_t left = 32;
  std::uint8_t right = 32;
};
ColumnCodes doubleWidthCodes(std::uint8_t code);

// Whether the code's glyph is of East Asian ambiguous width (▓, ≈, the box strokes, most of the
// letters above 0x7F), which terminals set up for CJK fonts draw two columns wide.
bool isAmbiguousWidth(std::uint8_t code);

// The bytes that draw each code's glyph in one cell, for the terminal's character set (UTF-8 or
// ASCII) and a cell of 1 or 2 columns. Nothing in it is a control byte. Where the terminal draws the
// glyphs of ambiguous width two columns wide, their ASCII stand-ins take their place, one column each
// (drawn once across both columns of a cell, the glyph of a Western font fills only half of it).
class GlyphTable {
 public:
  GlyphTable(bool utf8, int cellColumns, bool ambiguousWide = false);
  std::string_view glyphOf(std::uint8_t code) const { return glyphs_[code]; }

 private:
  std::array<std::string, 256> glyphs_;
};

}  // namespace cavedart::platform::terminal
