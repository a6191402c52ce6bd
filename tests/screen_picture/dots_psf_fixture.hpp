/*
 * Builds complete PSF 1 and PSF 2 fonts in memory. A test makes 8 x 8 glyphs with countingGlyphs
 * and, if it wants one, a Unicode table in the matching form; psf1 or psf2 then puts the header in
 * front and joins the parts. The mode or flags are passed apart from the table and nothing here
 * compares them, so the caller has to set the table bit itself when it passes a table.
 */
#pragma once

// Small PSF files built in the test: glyphs that differ from each other, and Unicode tables.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace cavedart::platform::dots {

inline constexpr std::uint8_t psf1Mode512 = 0x01;
inline constexpr std::uint8_t psf1ModeTable = 0x02;
inline constexpr std::uint32_t psf2FlagTable = 0x01;
inline constexpr char32_t sequence = 0xFFFE;  // in a table's list: a composed sequence follows

// A glyph of its own for each number up to 65535.
inline std::array<std::uint8_t, 8> countingGlyph(int number) {
  // The number itself fills the first two bytes, so 300 gives 0x2C, 0x01 and cannot pass for glyph
  // 44. The fixed bytes keep every glyph from being blank.
  auto low = static_cast<std::uint8_t>(number);
  auto high = static_cast<std::uint8_t>(number >> 8);
  return {low, high, 0x81, static_cast<std::uint8_t>(~low), 0x18, 0x24, 0x42, 0x99};
}

inline std::vector<std::uint8_t> countingGlyphs(int count) {
  std::vector<std::uint8_t> bytes;
  for (int glyph = 0; glyph < count; ++glyph) {
    auto rows = countingGlyph(glyph);
    bytes.insert(bytes.end(), rows.begin(), rows.end());
  }
  return bytes;
}

inline void setLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int index = 0; index < 4; ++index) bytes[at + index] = static_cast<std::uint8_t>(value >> (8 * index));
}

inline std::vector<std::uint8_t> joined(const std::vector<std::uint8_t>& header,
                                        const std::vector<std::uint8_t>& glyphs,
                                        const std::vector<std::uint8_t>& table) {
  std::vector<std::uint8_t> bytes(header.size() + glyphs.size() + table.size());
  auto end = std::copy(header.begin(), header.end(), bytes.begin());
  end = std::copy(glyphs.begin(), glyphs.end(), end);
  std::copy(table.begin(), table.end(), end);
  return bytes;
}

inline std::vector<std::uint8_t> psf1(std::uint8_t mode, const std::vector<std::uint8_t>& glyphs,
                                      const std::vector<std::uint8_t>& table = {}) {
  // This header has no glyph count: the mode's 512 bit alone says whether 256 or 512 glyphs
  // follow, so it must agree with `glyphs`.
  return joined({0x36, 0x04, mode, 8}, glyphs, table);
}

inline std::vector<std::uint8_t> psf2(std::uint32_t flags, const std::vector<std::uint8_t>& glyphs,
                                      const std::vector<std::uint8_t>& table = {}) {
  std::vector<std::uint8_t> bytes(32);
  bytes[0] = 0x72;
  bytes[1] = 0xB5;
  bytes[2] = 0x4A;
  bytes[3] = 0x86;
  setLe32(bytes, 8, 32);
  setLe32(bytes, 12, flags);
  // Eight bytes a glyph: 2048 bytes make 256 glyphs, and none make a count of 0.
  setLe32(bytes, 16, static_cast<std::uint32_t>(glyphs.size() / 8));
  setLe32(bytes, 20, 8);
  setLe32(bytes, 24, 8);
  setLe32(bytes, 28, 8);
  return joined(bytes, glyphs, table);
}

// Each glyph's list of code points (and sequences), 16 bits little-endian, 0xFFFF after each.
inline std::vector<std::uint8_t> psf1Table(const std::vector<std::vector<char32_t>>& lists, int glyphCount) {
  std::vector<std::uint8_t> bytes;
  auto put = [&bytes](char32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  for (int glyph = 0; glyph < glyphCount; ++glyph) {
    // Glyphs past the end of `lists` still get their terminator, because a reader finds a glyph's
    // list by counting terminators.
    if (glyph < static_cast<int>(lists.size())) {
      for (char32_t value : lists[glyph]) put(value);
    }
    put(0xFFFF);
  }
  return bytes;
}

// The same in UTF-8, with 0xFE before a sequence and 0xFF after each list.
inline std::vector<std::uint8_t> psf2Table(const std::vector<std::vector<char32_t>>& lists, int glyphCount) {
  std::vector<std::uint8_t> bytes;
  auto put = [&bytes](char32_t value) {
    // The marker has to be tested first: as an ordinary value 0xFFFE would come out as the three
    // bytes EF BF BE.
    if (value == sequence) {
      bytes.push_back(0xFE);
    } else if (value < 0x80) {
      bytes.push_back(static_cast<std::uint8_t>(value));
    } else if (value < 0x800) {
      bytes.push_back(static_cast<std::uint8_t>(0xC0 | value >> 6));
      bytes.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x3F)));
    } else {
      // Three bytes reach up to U+FFFF, the highest value this can encode; U+2593 becomes E2 96
      // 93.
      bytes.push_back(static_cast<std::uint8_t>(0xE0 | value >> 12));
      bytes.push_back(static_cast<std::uint8_t>(0x80 | (value >> 6 & 0x3F)));
      bytes.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x3F)));
    }
  };
  for (int glyph = 0; glyph < glyphCount; ++glyph) {
    if (glyph < static_cast<int>(lists.size())) {
      for (char32_t value : lists[glyph]) put(value);
    }
    bytes.push_back(0xFF);
  }
  return bytes;
}

}  // namespace cavedart::platform::dots
