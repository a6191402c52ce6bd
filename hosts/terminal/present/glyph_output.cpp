#include "hosts/terminal/present/glyph_output.hpp"

#include "pc_text/code_page_437.hpp"
#include "pc_text/utf8.hpp"

namespace cavedart::platform::terminal {
namespace {

// The stand-ins of 0x00..0x1F (the display glyphs), 0x20..0x7F, then 0x80..0xFF, 16 a line.
constexpr std::string_view asciiStandIns =
    " @@****.#o#mfdd*"  // 0x00 ☺☻♥♦♣♠•◘○◙♂♀♪♫☼
    "><|!PS_|^v><L-^v"  // 0x10 ►◄↕‼¶§▬↨↑↓→←∟↔▲▼
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"   // 0x80
    "EaAooouuyOUcLYPf"   // 0x90
    "aiounNao?--24!<>"   // 0xA0
    ":%#|++++++|+++++"   // 0xB0 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "++++-++++++++=++"   // 0xC0 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "+++++++++++#_##^"   // 0xD0 ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    "aBGpSsutFTOd8pen"   // 0xE0
    "=+><||/~o..vn2# ";  // 0xF0
static_assert(asciiStandIns.size() == 256);

constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t fullBlock = 0xDB;
constexpr std::uint8_t singleStroke = 0xC4;  // ─
constexpr std::uint8_t doubleStroke = 0xCD;  // ═

bool isDrawnTwice(std::uint8_t code) {
  switch (code) {
    case 0x16:  // ▬
    case 0xB0:  // ░
    case 0xB1:  // ▒
    case 0xB2:  // ▓
    case 0xC4:  // ─
    case 0xCD:  // ═
    case 0xDB:  // █
    case 0xDC:  // ▄
    case 0xDF:  // ▀
    case 0xF0:  // ≡
    case 0xF7:  // ≈
      return true;
    default:
      return false;
  }
}

// The stroke that leaves a box glyph on its right, or a blank where none does.
std::uint8_t strokeToTheRight(std::uint8_t code) {
  // clang-format off
  switch (code) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC7:  // └┴┬├┼╟
    case 0xD0: case 0xD2: case 0xD3: case 0xD6: case 0xD7: case 0xDA:  // ╨╥╙╓╫┌
      return singleStroke;
    case 0xC6: case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xCC:  // ╞╚╔╩╦╠
    case 0xCE: case 0xCF: case 0xD1: case 0xD4: case 0xD5: case 0xD8:  // ╬╧╤╘╒╪
      return doubleStroke;
    default:
      return blank;
  }
  // clang-format on
}

// Bit n of word n / 64 for code n, from Unicode's EastAsianWidth (A, or W) of each code's glyph.
constexpr std::array<std::uint64_t, 4> ambiguousWidthBits = {0x00000000FF343AE8, 0x0000000000000000,
                                                             0xFFFE39CF00A62526, 0x7DCFFFBFBFFFFFFF};

void appendGlyph(std::uint8_t code, bool utf8, std::string& out) {
  if (utf8) {
    appendUtf8(codePage437[code], out);
  } else {
    out += asciiStandIn(code);
  }
}

}  // namespace

char asciiStandIn(std::uint8_t code) {
  return asciiStandIns[code];
}

bool isAmbiguousWidth(std::uint8_t code) {
  return ((ambiguousWidthBits[code / 64] >> (code % 64)) & 1) != 0;
}

ColumnCodes doubleWidthCodes(std::uint8_t code) {
  if (code == 0xDD) return {fullBlock, blank};  // ▌
  if (code == 0xDE) return {blank, fullBlock};  // ▐
  if (isDrawnTwice(code)) return {code, code};
  return {code, strokeToTheRight(code)};
}

GlyphTable::GlyphTable(bool utf8, int cellColumns, bool ambiguousWide) {
  // One column of a glyph: where it would take two, its stand-in
  auto appendNarrow = [&](std::uint8_t code, std::string& out) {
    if (ambiguousWide && utf8 && isAmbiguousWidth(code)) {
      out += asciiStandIn(code);
    } else {
      appendGlyph(code, utf8, out);
    }
  };
  for (int code = 0; code < 256; ++code) {
    auto byte = static_cast<std::uint8_t>(code);
    std::string& glyph = glyphs_[code];
    if (cellColumns == 2) {
      ColumnCodes columns = doubleWidthCodes(byte);
      appendNarrow(columns.left, glyph);
      appendNarrow(columns.right, glyph);
    } else {
      appendNarrow(byte, glyph);
    }
  }
}

}  // namespace cavedart::platform::terminal
