#pragma once

#include <string>
#include <vector>

#include "platform/display.hpp"

namespace cavedart::test_support {

// A page a recording shows when the game replays it on the scripted platform, and its end.
struct ReplayedPage {
  std::vector<platform::Cell> cells;  // 40 x 43, row by row
  platform::CursorView cursor;
  int exitStatus = -1;
  const platform::Cell& at(int row, int column) const { return cells[(row - 1) * 40 + column - 1]; }
};

enum class PageOfReplay { last, firstPrompt };

// The last page, or the first that shows the cursor: the prompt as it stood before any key.
ReplayedPage replayedPage(const std::string& recording, PageOfReplay which = PageOfReplay::last);

// A recording made by hand: down from the first frame, so the ship crashes into the floor in the 20th,
// then the prompt for this long before the recording stops.
std::string crashIntoTheFloorRecording(int frame_ns, int atPrompt_ms);

}  // namespace cavedart::test_support
