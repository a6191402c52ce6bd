/*
 * Turns the text of a recording into lines, words and values, and writes bytes and key strokes in
 * the same form that it reads. Lines cuts the text at line feeds and Words cuts a line at single
 * spaces. scanByteIn, addStrokesIn and numberIn then turn a word into a value or throw Malformed
 * with the word shown through quoted. hexByte returns none instead, so that its callers can word
 * the message.
 */
#include "recordings/flight_words.hpp"

#include <algorithm>
#include <charconv>

namespace cavedart::platform::recording::words {
namespace {

constexpr std::string_view hexDigits = "0123456789abcdef";
// Counts bytes of the text quoted, not of the result: a byte shown as \xHH takes four characters.
constexpr std::size_t longestQuote_bytes = 48;

std::optional<int> hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The length of the UTF-8 character that begins the text, or 0 where no whole one does.
std::size_t characterLength(std::string_view text) {
  // Reads the first byte unchecked, so the text must not be empty.
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 0;
  std::uint32_t least = 0;  // the smallest code point of that length: shorter forms are not UTF-8
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  // E2 82 AC gives 2, then 0x82, then 0x20AC.
  std::uint32_t point = lead & (0x7F >> length);
  for (std::size_t at = 1; at < length; ++at) {
    const auto next = static_cast<std::uint8_t>(text[at]);
    if ((next & 0xC0) != 0x80) return 0;
    point = point << 6 | (next & 0x3F);
  }
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  // C1 control characters act on some terminals as their escape sequences do
  const bool control = point >= 0x80 && point <= 0x9F;
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90 80
  // 80 to 0x110000.
  if (point < least || point > 0x10FFFF || surrogate || control) return 0;
  return length;
}

}  // namespace

void appendHex(std::string& text, std::uint8_t byte) {
  text += hexDigits[byte >> 4];
  text += hexDigits[byte & 0xF];
}

void appendStrokes(std::string& text, std::span<const KeyStroke> strokes) {
  // Each turn takes a whole run of equal strokes: three of character 61 and scan code 1e become "
  // 611ex3".
  for (std::size_t at = 0; at < strokes.size();) {
    const KeyStroke& stroke = strokes[at];
    std::size_t times = 1;
    while (at + times < strokes.size() && strokes[at + times] == stroke) ++times;
    text += ' ';
    appendHex(text, stroke.character);
    appendHex(text, stroke.scanCode);
    if (stroke.enhanced) text += '+';
    if (times > 1) text += 'x' + std::to_string(times);
    at += times;
  }
}

std::string quoted(std::string_view text) {
  std::string shown = "'";
  std::size_t at = 0;
  while (at < text.size() && at < longestQuote_bytes) {
    const std::size_t length = characterLength(text.substr(at));
    const auto byte = static_cast<std::uint8_t>(text[at]);
    // Only one byte is passed over here, so the bytes after a bad lead are each judged afresh.
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      appendHex(shown, byte);
      at += 1;
    } else if (at + length > longestQuote_bytes) {
      // A two-byte character at 47 would end at 49, so it is left out whole and the ellipsis
      // stands for it.
      break;
    } else {
      shown += text.substr(at, length);
      at += length;
    }
  }
  if (at < text.size()) shown += "…";
  return shown + "'";
}

std::optional<std::uint8_t> hexByte(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  std::optional<int> high = hexValue(text[0]);
  std::optional<int> low = hexValue(text[1]);
  if (!high || !low) return std::nullopt;
  return static_cast<std::uint8_t>(*high * 16 + *low);
}

std::uint8_t scanByteIn(std::string_view word) {
  std::optional<std::uint8_t> byte = hexByte(word);
  if (!byte) throw Malformed{quoted(word) + " is not a scan byte (two hex digits)"};
  return *byte;
}

void addStrokesIn(std::string_view word, std::vector<KeyStroke>& strokes) {
  KeyStroke stroke;
  // x is no hex digit, so the first one can only begin the count; without one, the whole word is
  // taken.
  std::string_view digits = word.substr(0, word.find('x'));
  if (digits.size() == 5 && digits[4] == '+') {
    stroke.enhanced = true;
    digits.remove_suffix(1);
  }
  std::optional<std::uint8_t> character = digits.size() == 4 ? hexByte(digits.substr(0, 2)) : std::nullopt;
  std::optional<std::uint8_t> scanCode = digits.size() == 4 ? hexByte(digits.substr(2, 2)) : std::nullopt;
  if (!character || !scanCode) {
    throw Malformed{quoted(word) +
                    " is not a key stroke (character and scan code in four hex digits, then + if "
                    "enhanced, then xN for N of them)"};
  }
  stroke.character = *character;
  stroke.scanCode = *scanCode;
  std::size_t times = 1;
  // Anything left after the digits and the plus starts at the x. "611e+x3" has 7 characters
  // against 5, so its count is "3"; "611ex" leaves an empty count, which numberIn refuses.
  if (word.size() > digits.size() + (stroke.enhanced ? 1 : 0)) {
    const std::string_view count = word.substr(word.find('x') + 1);
    times = static_cast<std::size_t>(numberIn(count, 2, mostStrokes, "a count of key strokes"));
  }
  // Checked before the insert, so a refused word leaves the strokes as they were.
  if (strokes.size() + times > mostStrokes) {
    throw Malformed{"more than " + std::to_string(mostStrokes) +
                    " key strokes at once, more than the keyboard holds"};
  }
  strokes.insert(strokes.end(), times, stroke);
}

std::uint64_t numberIn(std::string_view word, std::uint64_t least, std::uint64_t most,
                       std::string_view what) {
  std::uint64_t number = 0;
  const char* end = word.data() + word.size();
  auto [stop, status] = std::from_chars(word.data(), end, number);
  // from_chars stops at the first character that is no digit, so "12a" is caught by stop, and a
  // number too large for 64 bits by status.
  if (word.empty() || status != std::errc{} || stop != end || number < least || number > most) {
    throw Malformed{quoted(word) + " is not " + std::string(what) + " (a whole number from " +
                    std::to_string(least) + " to " + std::to_string(most) + ")"};
  }
  return number;
}

std::optional<std::string_view> Lines::next() {
  ++number_;
  cut_ = false;
  if (at_ >= text_.size()) return std::nullopt;
  std::size_t end = text_.find('\n', at_);
  if (end == std::string_view::npos) {
    cut_ = true;
    end = text_.size();
  }
  std::string_view line = text_.substr(at_, end - at_);
  // Without a final line feed, end + 1 would lie past the text and the substr in rest() would
  // throw.
  at_ = std::min(end + 1, text_.size());
  if (!cut_ && line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::optional<std::string_view> Words::next() {
  if (!more_) return std::nullopt;
  std::string_view word = rest_;
  const std::size_t space = rest_.find(' ');
  if (space == std::string_view::npos) {
    more_ = false;
  } else {
    word = rest_.substr(0, space);
    rest_.remove_prefix(space + 1);
  }
  // A trailing space is refused along with the word before it: "a " leaves more_ set and nothing
  // in rest_. In "a  b" the first call returns "a" and the second finds the empty word.
  if (word.empty() || (more_ && rest_.empty())) {
    throw Malformed{"two spaces in a row, or a space at the start or end of the line"};
  }
  return word;
}

}  // namespace cavedart::platform::recording::words
