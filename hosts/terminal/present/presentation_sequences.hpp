#pragma once

#include <string_view>

namespace cavedart::platform::terminal {

// The fixed sequences around the presented frames, for the host to write. ESC is 0x1B, CSI is ESC [.
inline constexpr std::string_view cursorHide = "\x1b[?25l";
inline constexpr std::string_view cursorShow = "\x1b[?25h";
inline constexpr std::string_view attributesReset = "\x1b[0m";
inline constexpr std::string_view synchronizedBegin = "\x1b[?2026h";
inline constexpr std::string_view synchronizedEnd = "\x1b[?2026l";

// Taking the terminal: the alternate screen, the cursor hidden, autowrap off (so that the bottom-right
// cell can be written), the focus reported (so that the game can pause when its player goes).
inline constexpr std::string_view presentationEnter = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1004h";
// Giving it back: no focus reports, plain attributes, the terminal's own cursor shape, autowrap and
// cursor on, the user's screen again.
inline constexpr std::string_view presentationLeave =
    "\x1b[?1004l\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";

}  // namespace cavedart::platform::terminal
