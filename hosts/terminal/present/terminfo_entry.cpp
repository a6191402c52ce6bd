#include "hosts/terminal/present/terminfo_entry.hpp"

// term.h defines a macro for every capability name (lines, columns, ...): nothing follows it here
#include <term.h>

namespace cavedart::platform::terminal {

std::optional<TerminfoEntry> terminfoEntryOf(const std::string& term) {
  if (term.empty()) return std::nullopt;
  int status = 0;
  // No file descriptor: the size is of no interest, and nothing is to be written
  if (setupterm(term.c_str(), -1, &status) != 0) return std::nullopt;
  char* cursorAddress = tigetstr("cup");
  int colours = tigetnum("colors");
  TerminfoEntry entry{cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1),
                      colours > 0 ? colours : 0};
  del_curterm(cur_term);
  return entry;
}

}  // namespace cavedart::platform::terminal
