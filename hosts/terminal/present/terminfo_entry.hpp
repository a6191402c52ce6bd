#pragma once

#include <optional>
#include <string>

namespace cavedart::platform::terminal {

// What the terminfo database says of a terminal type.
struct TerminfoEntry {
  bool placesCursor = false;  // it has cursor addressing (cup)
  int colours = 0;            // its number of colours (colors); 0 where it has none
  friend bool operator==(const TerminfoEntry&, const TerminfoEntry&) = default;
};

// The entry for a TERM value, read through ncurses' terminfo library; none where the database has no
// entry for it, or where there is no database.
std::optional<TerminfoEntry> terminfoEntryOf(const std::string& term);

}  // namespace cavedart::platform::terminal
