/*
 * Settles how much colour, which character set and whether cursor placement can be relied on, from
 * strings and a terminfo entry that the caller passes in. detectTraits picks one of two colour
 * rules, by the entry where there is one and otherwise by the terminal's name, and lets noColor
 * override either. The functions keep no state.
 */
#include "hosts/terminal/present/terminal_traits.hpp"

#include <algorithm>
#include <cctype>

namespace cavedart::platform::terminal {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool hasNoColour(std::string_view term) {
  return term.empty() || term == "dumb" || term.starts_with("vt") || term.ends_with("-mono") ||
         term.ends_with("-m");
}

bool saysTrueColour(std::string_view colorterm) {
  return colorterm == "truecolor" || colorterm == "24bit";
}

ColourDepth colourDepthOf(const TerminfoEntry& entry, std::string_view colorterm) {
  constexpr int directColours = 1 << 24;
  if (entry.colours == 0) return ColourDepth::none;
  if (saysTrueColour(colorterm) || entry.colours >= directColours) return ColourDepth::trueColour;
  if (entry.colours >= 256) return ColourDepth::palette256;
  return ColourDepth::ansi16;
}

ColourDepth colourDepthOf(std::string_view term, std::string_view colorterm) {
  // Tested first, so a vt name stays without colour even with COLORTERM set to truecolor.
  if (hasNoColour(term)) return ColourDepth::none;
  if (saysTrueColour(colorterm) || term.ends_with("-direct")) return ColourDepth::trueColour;
  if (term.find("256color") != std::string_view::npos) return ColourDepth::palette256;
  return ColourDepth::ansi16;
}

}  // namespace

TerminalTraits detectTraits(std::string_view term, std::string_view colorterm, bool noColor,
                            std::string_view localeCodeset, std::optional<TerminfoEntry> entry) {
  bool utf8 = equalsIgnoringCase(localeCodeset, "UTF-8") || equalsIgnoringCase(localeCodeset, "utf8");
  ColourDepth colours = entry ? colourDepthOf(*entry, colorterm) : colourDepthOf(term, colorterm);
  if (noColor) colours = ColourDepth::none;
  // ambiguousWide is left at its default of false, so a caller that knows the terminal draws those
  // glyphs wide sets it afterwards.
  return TerminalTraits{colours, utf8, entry ? entry->placesCursor : term != "dumb"};
}

}  // namespace cavedart::platform::terminal
