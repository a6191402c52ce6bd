/*
 * Checks how detectTraits turns the environment, the locale's codeset and an optional terminfo
 * entry into the traits of a terminal. The test is one table: each row gives a full set of inputs
 * and the traits expected from them. Several rows set sources against each other and so fix which
 * one wins.
 */
#include <gtest/gtest.h>

#include <optional>

#include "hosts/terminal/present/terminal_traits.hpp"
#include "hosts/terminal/present/terminfo_entry.hpp"

namespace cavedart::platform::terminal {
namespace {

TEST(PresentTraits, FromTheEnvironmentAndTheLocale) {
  struct Case {
    const char* name;
    const char* term;
    const char* colorterm;
    bool noColor;
    const char* codeset;
    // The third value is left out in most rows and then takes its default; the rows that write
    // false are terminals that cannot place the cursor.
    TerminalTraits traits;
    // Rows without an entry stand for a name that terminfo does not know, where the colour depth
    // has to come from TERM and COLORTERM.
    std::optional<TerminfoEntry> entry = std::nullopt;
  };
  constexpr TerminfoEntry eightColours{true, 8};
  constexpr TerminfoEntry colours256{true, 256};
  // The order of precedence that the rows fix: NO_COLOR beats everything, then an entry with 0
  // colours rules colour out even if COLORTERM says truecolor. Otherwise COLORTERM can raise the
  // depth above the entry's 256, and an entry's count decides where the name says nothing, as for
  // xterm-ghostly. The codeset affects only the second trait: UTF-8 and utf8 turn it on, while
  // another codeset or an empty one turns it off and leaves the colours alone.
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
           Case{"dumb", "dumb", "", false, "UTF-8", {ColourDepth::none, true, false}},
           Case{"no TERM", "", "", false, "UTF-8", {ColourDepth::none, true}},
           Case{"monochrome entry", "xterm-mono", "", false, "UTF-8", {ColourDepth::none, true}},
           Case{"vt220", "vt220", "", false, "UTF-8", {ColourDepth::none, true}},
           Case{"C locale", "xterm", "", false, "ANSI_X3.4-1968", {ColourDepth::ansi16, false}},
           Case{"Latin-1 locale", "linux", "", false, "ISO-8859-1", {ColourDepth::ansi16, false}},
           Case{"no codeset", "xterm", "", false, "", {ColourDepth::ansi16, false}},
           Case{"an entry of 8 colours",
                "xterm",
                "",
                false,
                "UTF-8",
                {ColourDepth::ansi16, true},
                eightColours},
           Case{"an entry of 256 under another name",
                "xterm-ghostly",
                "",
                false,
                "UTF-8",
                {ColourDepth::palette256, true},
                colours256},
           Case{"an entry of 2^24",
                "xterm-direct",
                "",
                false,
                "UTF-8",
                {ColourDepth::trueColour, true},
                TerminfoEntry{true, 1 << 24}},
           Case{"COLORTERM says more than the entry",
                "xterm-256color",
                "truecolor",
                false,
                "UTF-8",
                {ColourDepth::trueColour, true},
                colours256},
           Case{"NO_COLOR wins over the entry",
                "xterm-256color",
                "",
                true,
                "UTF-8",
                {ColourDepth::none, true},
                colours256},
           Case{"an entry without colours, whatever COLORTERM says",
                "vt220",
                "truecolor",
                false,
                "UTF-8",
                {ColourDepth::none, true},
                TerminfoEntry{true, 0}},
           Case{"an entry that cannot place the cursor",
                "glasstty",
                "",
                false,
                "UTF-8",
                {ColourDepth::none, true, false},
                TerminfoEntry{false, 0}},
           Case{"a name terminfo does not know plays",
                "xterm-kitty",
                "truecolor",
                false,
                "UTF-8",
                {ColourDepth::trueColour, true}},
       }) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the others; the row's name
    // identifies the failure.
    EXPECT_EQ(detectTraits(test.term, test.colorterm, test.noColor, test.codeset, test.entry), test.traits)
        << test.name;
  }
}

}  // namespace
}  // namespace cavedart::platform::terminal
