#pragma once

#include <cstdint>
#include <vector>

#include "frame_handling/console_text.hpp"
#include "platform/display.hpp"

namespace cavedart::platform {

// The page as a host presents it at its own pace: a copy of the last frame the program showed, with
// what the program wrote to standard output as the console laid over it, and whether either changed
// since the host last drew it.
class ShownPage {
 public:
  void keep(const DisplayFrame& frame);
  // A byte of standard output as the console, from where the shown page has its cursor.
  void writeConsole(std::uint8_t byte);
  // To be drawn afresh, as after the host's picture of it was lost.
  void invalidate() { changed_ = true; }

  // Whether the program has shown anything yet.
  bool kept() const { return kept_; }
  // The frame as the program showed it.
  const DisplayFrame& frame() const { return frame_; }
  // Whether there is a page that has changed since it was last drawn.
  bool changed() const { return kept_ && changed_; }
  // The page to draw, with the console's text laid over it where there is any; it counts as drawn.
  // It stays valid until the next keep or console write.
  const DisplayFrame& toDraw();
  const ConsoleText& console() const { return console_; }

 private:
  std::vector<Cell> cells_;
  std::vector<Cell> overlaid_;
  DisplayFrame frame_;
  DisplayFrame drawn_;
  ConsoleText console_;
  bool kept_ = false;
  bool changed_ = false;
};

}  // namespace cavedart::platform
