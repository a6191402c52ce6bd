#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard_device.hpp"
#include "recordings/flight.hpp"

// The words of a recording's text, as the reader and the writer both use them.
namespace cavedart::platform::recording::words {

inline constexpr std::string_view magic = "cavedart flight ";
inline constexpr std::string_view letterAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// A file saved by some editors begins with it; the reader passes over it.
inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Writing.
void appendHex(std::string& text, std::uint8_t byte);
// A space before each stroke; the same stroke twice or more in a row is written once, with `xN`.
void appendStrokes(std::string& text, std::span<const KeyStroke> strokes);

// Reading: what is wrong with the text, for the reader to say with the line it is on.
struct Malformed {
  std::string message;
};

// A piece of the text as a message shows it: at most about 48 bytes, never cut inside a character,
// control bytes and bytes that are no UTF-8 shown as \xHH, so that no input can flood the terminal or
// act on it.
std::string quoted(std::string_view text);

std::optional<std::uint8_t> hexByte(std::string_view text);  // two hex digits
std::uint8_t scanByteIn(std::string_view word);
// The strokes of one word, added to those before, which may not then pass mostStrokes.
void addStrokesIn(std::string_view word, std::vector<KeyStroke>& strokes);
// A whole number from `least` to `most`, `what` naming it in the message if the word is not one.
std::uint64_t numberIn(std::string_view word, std::uint64_t least, std::uint64_t most, std::string_view what);

// The lines of a text, one at a time, each counted.
class Lines {
 public:
  explicit Lines(std::string_view text, int before = 0) : text_(text), number_(before) {}
  // The next line without its line end (a line feed, or a carriage return and a line feed); none at
  // the end of the text. Either way it counts as a line, so a problem with a missing line names the
  // line that is missing.
  std::optional<std::string_view> next();
  // The line just read has no line end: the text stops inside it.
  bool cut() const { return cut_; }
  std::string_view rest() const { return text_.substr(at_); }
  int number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int number_;
  bool cut_ = false;
};

// The words of a line, one at a time: one space between two, none before the first or after the last.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line), more_(!line.empty()) {}
  std::optional<std::string_view> next();
  bool more() const { return more_; }

 private:
  std::string_view rest_;
  bool more_;
};

}  // namespace cavedart::platform::recording::words
