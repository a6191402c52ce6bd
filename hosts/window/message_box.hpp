#pragma once

#include <string>

namespace cavedart::platform::window {

// Shows the message in an error box of the window system's own and waits until it is closed. Where no
// window system can show one (no display reachable), it returns at once.
void showErrorBox(const std::string& title, const std::string& message);

}  // namespace cavedart::platform::window
