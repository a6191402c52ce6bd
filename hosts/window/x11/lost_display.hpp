#pragma once

namespace cavedart::platform::window {

// The status the program ends with when its display goes while the window is open: that of a
// run-time error.
inline constexpr int lostDisplayStatus = 1;

// Once SDL draws on an X server: losing that server ends the program at once with
// "cavedart: lost the display (...)" and lostDisplayStatus, where Xlib would end it with words of its
// own. Nothing can be drawn or given back through a connection that has gone, and the host has changed
// nothing on the terminal, so nothing is left to undo.
void endOnLostDisplay();

}  // namespace cavedart::platform::window
