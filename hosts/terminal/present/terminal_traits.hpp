#pragma once

#include <optional>
#include <string_view>

#include "hosts/terminal/present/terminfo_entry.hpp"

namespace cavedart::platform::terminal {

// How many colours the terminal can show; `none` draws the black-and-white variant.
enum class ColourDepth { none, ansi16, palette256, trueColour };

// What the presenter may rely on in the terminal it draws on.
struct TerminalTraits {
  ColourDepth colours = ColourDepth::ansi16;
  bool utf8 = true;            // false: plain ASCII stand-ins for the glyphs
  bool placesCursor = true;    // false: it cannot be played on
  bool ambiguousWide = false;  // it draws glyphs of East Asian ambiguous width two columns wide
  friend bool operator==(const TerminalTraits&, const TerminalTraits&) = default;
};

// The traits from what the host reads from the environment: TERM, COLORTERM, whether NO_COLOR is set
// (and not empty), the locale's character set (nl_langinfo(CODESET)) and TERM's terminfo entry, if it
// has one. Pure: it reads nothing itself.
// NO_COLOR gives `none`. With an entry: no colours give `none`; else COLORTERM truecolor or 24bit, or
// 2^24 colours, give `trueColour`; 256 or more `palette256`; else `ansi16` (terminals with 8 colours
// show the bright ones too). Without one, TERM's name tells: none for a TERM without colour (empty,
// dumb, vt*, *-mono, *-m), then COLORTERM as above, a TERM ending in -direct `trueColour`, one with
// 256color `palette256`, else `ansi16`. The cursor can be placed where the entry has cursor
// addressing, or without an entry on any TERM but dumb.
TerminalTraits detectTraits(std::string_view term, std::string_view colorterm, bool noColor,
                            std::string_view localeCodeset,
                            std::optional<TerminfoEntry> entry = std::nullopt);

}  // namespace cavedart::platform::terminal
