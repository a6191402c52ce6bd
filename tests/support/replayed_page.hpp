#pragma once

#include <string>
#include <vector>

#include "platform/display.hpp"

namespace cavedart::test_support {

// A page a recording shows when the game replays it on the scripted platform.
struct ReplayedPage {
  std::vector<platform::Cell> cells;  // 40 x 43, row by row
  platform::CursorView cursor;
  int exitStatus = -1;  // how the replay ended
  const platform::Cell& at(int row, int column) const { return cells[(row - 1) * 40 + column - 1]; }
};

// Every page the replay shows, in order, each with the replay's end.
std::vector<ReplayedPage> replayedPages(const std::string& recording);

enum class PageOfReplay { last, firstPrompt };

// The last page, or the first that shows the cursor: the prompt as it stood before any key.
ReplayedPage replayedPage(const std::string& recording, PageOfReplay which = PageOfReplay::last);

// A recording made by hand: down from the first frame, so the ship crashes into the floor in the 20th,
// then the prompt for this long before the recording stops.
std::string crashIntoTheFloorRecording(int frame_ns, int atPrompt_ms);

// A game played on the scripted platform and recorded at this pace: down into the floor, a crash in the
// 20th frame, "y" typed at the prompt, up for ten frames and on until Escape in the 50th. Each wait at
// the prompt lasts `wait_ms`.
std::string steeredGameRecording(int frame_ns, int wait_ms);

}  // namespace cavedart::test_support
