#pragma once

#include "frame_handling/console_text.hpp"

namespace cavedart::platform {

// What went to standard output as the console is written there once more when the host has gone, so
// that it stays on the user's screen; nothing when nothing went.
void echoConsole(int output, const ConsoleText& console, const ConsoleText::GlyphSpelling& glyph);

}  // namespace cavedart::platform
