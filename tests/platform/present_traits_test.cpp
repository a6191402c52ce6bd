/*
 * Checks how detectTraits turns the TERM and COLORTERM values, the NO_COLOR switch and the
 * locale's codeset into a colour depth and a flag that is true for UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/terminal/terminal_traits.hpp"

namespace cavedart::platform::terminal {
namespace {

// NO_COLOR beats any promise of colour, and a COLORTERM of truecolor or 24bit beats the 256
// colours named in TERM. Otherwise TERM decides: xterm gives 16 colours, xterm-direct true colour
// and vt220 none.
TEST(PresentTraits, FromTheEnvironmentAndTheLocale) {
  struct Case {
    const char* name;
    const char* term;
    const char* colorterm;
    bool noColor;
    // Only the flag depends on this: UTF-8 and utf8 both set it, while ISO-8859-1 clears it and
    // leaves the 16 colours of TERM as they were.
    const char* codeset;
    TerminalTraits traits;
  };
  for (Case test : {
           Case{"plain xterm", "xterm", "", false, "UTF-8", {ColourDepth::ansi16, true}},
           Case{"256 colours", "xterm-256color", "", false, "UTF-8", {ColourDepth::palette256, true}},
           Case{"truecolour wins over 256",
                "xterm-256color",
                "truecolor",
                false,
                "UTF-8",
                {ColourDepth::trueColour, true}},
           Case{"24bit", "tmux-256color", "24bit", false, "utf8", {ColourDepth::trueColour, true}},
           Case{
               "direct colour terminal", "xterm-direct", "", false, "UTF-8", {ColourDepth::trueColour, true}},
           Case{"NO_COLOR", "xterm-256color", "truecolor", true, "UTF-8", {ColourDepth::none, true}},
           Case{"dumb", "dumb", "", false, "UTF-8", {ColourDepth::none, true}},
           Case{"no TERM", "", "", false, "UTF-8", {ColourDepth::none, true}},
           Case{"monochrome entry", "xterm-mono", "", false, "UTF-8", {ColourDepth::none, true}},
           Case{"vt220", "vt220", "", false, "UTF-8", {ColourDepth::none, true}},
           Case{"C locale", "xterm", "", false, "ANSI_X3.4-1968", {ColourDepth::ansi16, false}},
           Case{"Latin-1 locale", "linux", "", false, "ISO-8859-1", {ColourDepth::ansi16, false}},
           Case{"no codeset", "xterm", "", false, "", {ColourDepth::ansi16, false}},
       }) {
    EXPECT_EQ(detectTraits(test.term, test.colorterm, test.noColor, test.codeset), test.traits) << test.name;
  }
}

}  // namespace
}  // namespace cavedart::platform::terminal
