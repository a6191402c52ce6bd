#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "pc_text/code_page_437.hpp"
#include "screen_picture/font.hpp"

namespace cavedart::platform::dots {
namespace {

constexpr int glyphLines = 8;
constexpr std::size_t psf1HeaderSize = 4;
constexpr std::size_t psf2HeaderSize = 32;
constexpr std::uint8_t psf1Has512 = 0x01;
constexpr std::uint8_t psf1HasTable = 0x06;
constexpr std::uint32_t psf2HasTable = 0x01;

// Where the glyphs and the Unicode table lie in the file.
struct Layout {
  std::size_t glyphsAt = 0;
  std::size_t glyphCount = 0;
  std::size_t glyphBytes = 0;
  bool hasTable = false;
  bool utf8Table = false;  // PSF 2; PSF 1 tables are 16-bit little-endian
};

std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void requireSize(std::uint32_t width, std::uint32_t height) {
  if (width != 8 || height != glyphLines) {
    throw FontError("wrong glyph size: " + std::to_string(width) + " x " + std::to_string(height) +
                    " dots, where 8 x 8 are needed");
  }
}

Layout psf1Layout(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < psf1HeaderSize) throw FontError("truncated: the header is incomplete");
  std::uint8_t mode = bytes[2];
  requireSize(8, bytes[3]);
  return Layout{psf1HeaderSize, (mode & psf1Has512) != 0 ? 512u : 256u, glyphLines,
                (mode & psf1HasTable) != 0, false};
}

Layout psf2Layout(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < psf2HeaderSize) throw FontError("truncated: the header is incomplete");
  std::uint32_t headerSize = le32(bytes, 8);
  std::uint32_t flags = le32(bytes, 12);
  std::uint32_t count = le32(bytes, 16);
  std::uint32_t glyphBytes = le32(bytes, 20);
  std::uint32_t height = le32(bytes, 24);
  std::uint32_t width = le32(bytes, 28);
  if (headerSize < psf2HeaderSize) throw FontError("malformed: the header size is too small");
  requireSize(width, height);
  if (glyphBytes != glyphLines) throw FontError("malformed: the glyph byte count does not match 8 x 8 dots");
  if (count == 0) throw FontError("malformed: no glyphs");
  return Layout{headerSize, count, glyphBytes, (flags & psf2HasTable) != 0, true};
}

// Reads the Unicode table: for each glyph its code points, then a terminator; a sequence of code
// points that draws one composed glyph follows a separator and is left out, as no code stands for it.
class TableReader {
 public:
  TableReader(std::span<const std::uint8_t> table, bool utf8) : table_(table), utf8_(utf8) {}

  // The next entry of the glyph's list: a code point, or nullopt at its terminator.
  std::optional<char32_t> next() {
    for (;;) {
      std::optional<char32_t> value = utf8_ ? nextUtf8() : next16();
      if (!value) return std::nullopt;
      if (*value == sequenceStart) {
        inSequence_ = true;
      } else if (!inSequence_) {
        return value;
      }
    }
  }

  // Called at a glyph's terminator: the next glyph's list starts.
  void nextGlyph() { inSequence_ = false; }

 private:
  static constexpr char32_t sequenceStart = 0xFFFE;

  void requireMore(std::size_t count) const {
    if (table_.size() - at_ < count) throw FontError("truncated: the Unicode table is incomplete");
  }

  std::optional<char32_t> next16() {
    requireMore(2);
    char32_t value = table_[at_] | table_[at_ + 1] << 8;
    at_ += 2;
    if (value == 0xFFFF) return std::nullopt;
    return value;
  }

  std::optional<char32_t> nextUtf8() {
    requireMore(1);
    std::uint8_t lead = table_[at_++];
    if (lead == 0xFF) return std::nullopt;
    if (lead == 0xFE) return sequenceStart;
    if (lead < 0x80) return lead;
    int following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (following < 0 || lead > 0xF4) throw FontError("malformed: the Unicode table is not UTF-8");
    requireMore(static_cast<std::size_t>(following));
    char32_t value = lead & (0x3F >> following);
    for (int index = 0; index < following; ++index) {
      std::uint8_t byte = table_[at_++];
      if ((byte & 0xC0) != 0x80) throw FontError("malformed: the Unicode table is not UTF-8");
      value = value << 6 | (byte & 0x3F);
    }
    return value;
  }

  std::span<const std::uint8_t> table_;
  bool utf8_;
  std::size_t at_ = 0;
  bool inSequence_ = false;
};

// The glyph of each code page 437 code, from the table's code points; the first glyph listed for a
// code point wins.
std::array<std::optional<std::size_t>, 256> glyphsByCode(std::span<const std::uint8_t> table,
                                                         const Layout& layout) {
  std::array<std::optional<std::size_t>, 256> glyphOf{};
  TableReader reader(table, layout.utf8Table);
  for (std::size_t glyph = 0; glyph < layout.glyphCount; ++glyph) {
    while (std::optional<char32_t> codePoint = reader.next()) {
      std::optional<std::uint8_t> code = codePage437Of(*codePoint);
      if (code && !glyphOf[*code]) glyphOf[*code] = glyph;
    }
    reader.nextGlyph();
  }
  // Code 0 shows as a blank, as does the no-break space where a font lists no glyph of its own for it
  glyphOf[0] = glyphOf[' '];
  if (!glyphOf[0xFF]) glyphOf[0xFF] = glyphOf[' '];
  return glyphOf;
}

}  // namespace

Font parsePsf(std::span<const std::uint8_t> bytes) {
  Layout layout;
  if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    layout = psf1Layout(bytes);
  } else if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
             bytes[3] == 0x86) {
    layout = psf2Layout(bytes);
  } else {
    throw FontError("not a PSF font");
  }
  if (layout.glyphsAt > bytes.size()) throw FontError("truncated: the header is incomplete");
  std::size_t available = (bytes.size() - layout.glyphsAt) / layout.glyphBytes;
  if (available < layout.glyphCount) {
    throw FontError("truncated: " + std::to_string(available) + " of " + std::to_string(layout.glyphCount) +
                    " glyphs");
  }
  std::span<const std::uint8_t> glyphs =
      bytes.subspan(layout.glyphsAt, layout.glyphCount * layout.glyphBytes);

  std::array<std::optional<std::size_t>, 256> glyphOf{};
  if (layout.hasTable) {
    glyphOf = glyphsByCode(bytes.subspan(layout.glyphsAt + glyphs.size()), layout);
  } else {
    for (std::size_t code = 0; code < 256 && code < layout.glyphCount; ++code) glyphOf[code] = code;
  }

  Font font;
  for (std::size_t code = 0; code < 256; ++code) {
    if (!glyphOf[code]) continue;
    font.present[code] = true;
    for (int line = 0; line < glyphLines; ++line) {
      font.rows[code * glyphLines + line] = glyphs[*glyphOf[code] * layout.glyphBytes + line];
    }
  }
  return font;
}

}  // namespace cavedart::platform::dots
