/*
 * Turns the terminal's name, the environment's colour hints and the locale's character set into
 * the two traits the presenter draws by. The colour depth comes from a chain of tests in which the
 * first match wins; the UTF-8 flag is settled apart from it.
 */
#include "platform/terminal/terminal_traits.hpp"

#include <algorithm>
#include <cctype>

namespace cavedart::platform::terminal {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // tolower is undefined for negative values other than EOF, hence the casts for bytes above
    // 0x7F.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool hasNoColour(std::string_view term) {
  return term.empty() || term == "dumb" || term.starts_with("vt") || term.ends_with("-mono") ||
         term.ends_with("-m");
}

ColourDepth colourDepthOf(std::string_view term, std::string_view colorterm, bool noColor) {
  // Tested first, so NO_COLOR or a vt name wins even over COLORTERM=truecolor.
  if (noColor || hasNoColour(term)) return ColourDepth::none;
  if (colorterm == "truecolor" || colorterm == "24bit" || term.ends_with("-direct")) {
    return ColourDepth::trueColour;
  }
  if (term.find("256color") != std::string_view::npos) return ColourDepth::palette256;
  return ColourDepth::ansi16;
}

}  // namespace

TerminalTraits detectTraits(std::string_view term, std::string_view colorterm, bool noColor,
                            std::string_view localeCodeset) {
  bool utf8 = equalsIgnoringCase(localeCodeset, "UTF-8") || equalsIgnoringCase(localeCodeset, "utf8");
  return TerminalTraits{colourDepthOf(term, colorterm, noColor), utf8};
}

}  // namespace cavedart::platform::terminal
