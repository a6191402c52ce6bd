#pragma once

#include <cstdint>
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
  // The first byte fixes where the text starts: the cursor's position on the shown page.
  void write(std::uint8_t byte, int cursorRow, int cursorColumn);
  bool empty() const { return written_.empty(); }
  // The page's cells with the text laid over them, in the light grey of console output; a line feed
  // on the last row scrolls the page up.
  std::vector<Cell> overlay(std::span<const Cell> cells, int columns, int rows) const;
  // Every byte as it was written.
  const std::string& written() const { return written_; }

  static constexpr std::uint8_t attribute = 0x07;

 private:
  std::string written_;
  int startRow_ = 1;
  int startColumn_ = 1;
};

// The last frame the program showed, copied, for a host that presents it at its own pace.
class ShownPage {
 public:
  void keep(const DisplayFrame& frame);
  // Whether the program has shown anything yet.
  bool kept() const { return kept_; }
  const DisplayFrame& frame() const { return frame_; }
  // The frame as it is to be drawn: with the console's text laid over it where there is any. It
  // stays valid until the next call.
  DisplayFrame withConsoleText(const ConsoleText& console);

 private:
  std::vector<Cell> cells_;
  std::vector<Cell> overlaid_;
  DisplayFrame frame_;
  bool kept_ = false;
};

}  // namespace cavedart::platform
