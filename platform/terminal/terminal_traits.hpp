#pragma once

#include <string_view>

namespace cavedart::platform::terminal {

// How many colours the terminal can show; `none` draws the black-and-white variant.
enum class ColourDepth { none, ansi16, palette256, trueColour };

// What the presenter may rely on in the terminal it draws on.
struct TerminalTraits {
  ColourDepth colours = ColourDepth::ansi16;
  bool utf8 = true;  // false: plain ASCII stand-ins for the glyphs
  friend bool operator==(const TerminalTraits&, const TerminalTraits&) = default;
};

// The traits from what the host reads from the environment: TERM, COLORTERM, whether NO_COLOR is set
// (and not empty), and the locale's character set (nl_langinfo(CODESET)). Pure: it reads nothing itself.
// NO_COLOR or a TERM without colour (empty, dumb, vt*, *-mono, *-m) gives `none`; COLORTERM truecolor or
// 24bit, or a TERM ending in -direct, `trueColour`; a TERM with 256color `palette256`; else `ansi16`.
TerminalTraits detectTraits(std::string_view term, std::string_view colorterm, bool noColor,
                            std::string_view localeCodeset);

}  // namespace cavedart::platform::terminal
