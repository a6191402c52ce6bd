/*
 * Keeps its own copy of the program's last frame, and rebuilds the page to draw, console text
 * included, only when one of them has changed.
 */
#include "frame_handling/shown_page.hpp"

namespace cavedart::platform {

void ShownPage::keep(const DisplayFrame& frame) {
  cells_.assign(frame.cells.begin(), frame.cells.end());
  frame_ = frame;
  // Replaces the caller's cells with the kept copy.
  frame_.cells = cells_;
  kept_ = true;
  changed_ = true;
}

void ShownPage::writeConsole(std::uint8_t byte) {
  console_.write(byte, frame_.cursor.row, frame_.cursor.column);
  changed_ = true;
}

const DisplayFrame& ShownPage::toDraw() {
  if (changed_) {
    drawn_ = frame_;
    if (!console_.empty()) {
      overlaid_ = console_.overlay(cells_, frame_.columns, frame_.rows);
      drawn_.cells = overlaid_;
    }
    changed_ = false;
  }
  return drawn_;
}

}  // namespace cavedart::platform
