#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace cavedart::platform::dots {

// 256 glyphs of 8 x 8 dots in code page 437 order: row r of code c is rows[c * 8 + r], the most
// significant bit the leftmost dot.
struct Font {
  std::array<std::uint8_t, 256 * 8> rows{};
  std::array<bool, 256> present{};  // false for a code the font has no glyph for
  std::span<const std::uint8_t, 8> glyph(std::uint8_t code) const {
    return std::span<const std::uint8_t, 8>(rows.data() + code * 8, 8);
  }
};

// A font file that cannot be used; what() says what is wrong with it, without the file's name.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a PSF 1 or PSF 2 font of 8 x 8 glyphs from its (uncompressed) bytes. Without a Unicode table
// glyph n is code n; with one, each code takes the glyph mapped to its code page 437 code point.
// Throws FontError for anything truncated, malformed or of another glyph size.
Font parsePsf(std::span<const std::uint8_t> bytes);

}  // namespace cavedart::platform::dots
