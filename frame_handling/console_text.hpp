#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace cavedart::platform {

// What the program writes to standard output while that is the terminal (the report, "*Break*", the
// return prompt). It shows over the page from the console's output position, as a teletype would write
// it, and it is kept to be written once more on the user's own screen at the end.
class ConsoleText {
 public:
  // Appends the bytes that draw a code page 437 code's glyph where the text is echoed.
  using GlyphSpelling = std::function<void(std::uint8_t code, std::string& out)>;

  // The first byte fixes where the text starts: the cursor's position on the shown page.
  void write(std::uint8_t byte, int cursorRow, int cursorColumn);
  bool empty() const { return written_.empty(); }
  // The page's cells with the text laid over them, in the light grey of console output; a line feed
  // on the last row scrolls the page up.
  std::vector<Cell> overlay(std::span<const Cell> cells, int columns, int rows) const;
  // Every byte as it was written.
  const std::string& written() const { return written_; }
  // The text for the user's own screen once the page has gone: the line ends as written, no bells,
  // and every other byte as its glyph.
  std::string echo(const GlyphSpelling& glyph) const;

  static constexpr std::uint8_t attribute = 0x07;

 private:
  std::string written_;
  int startRow_ = 1;
  int startColumn_ = 1;
};

}  // namespace cavedart::platform
