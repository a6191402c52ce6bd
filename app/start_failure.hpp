#pragma once

#include <string>
#include <vector>

namespace cavedart::app {

// The title of the box that tells a desktop's user why the window did not open.
inline constexpr const char* startFailureTitle = "cavedart cannot start";

// Why the game cannot play in its window: on standard error, a line each, and, where no terminal is
// there to show that (the game started from a desktop launcher), in a message box as well, which it
// waits to be closed. Gives the exit status, 2.
int reportStartFailure(const std::vector<std::string>& lines);

}  // namespace cavedart::app
