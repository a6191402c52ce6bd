/*
 * Checks terminfoEntryOf against the terminfo database of the machine that runs the test, so the
 * entries named here must be installed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/terminal/present/terminfo_entry.hpp"

namespace cavedart::platform::terminal {
namespace {

// Entries of ncurses-base, which every Debian system has.
TEST(TerminfoEntry, ReadsCursorAddressingAndColours) {
  struct Case {
    const char* name;
    std::string term;
    std::optional<TerminfoEntry> entry;
  };
  const Case cases[] = {
      {"256 colours", "xterm-256color", TerminfoEntry{true, 256}},
      {"8 colours", "linux", TerminfoEntry{true, 8}},
      {"no colours", "vt100", TerminfoEntry{true, 0}},
      {"no cursor addressing", "dumb", TerminfoEntry{false, 0}},
      {"a name it does not know", "xterm-nowhere", std::nullopt},
      {"no name", "", std::nullopt},
  };
  // No entry and an entry with 0 colours are different answers: vt100 gives the second, an unknown
  // or empty name the first.
  for (const Case& c : cases) EXPECT_EQ(terminfoEntryOf(c.term), c.entry) << c.name;
}

}  // namespace
}  // namespace cavedart::platform::terminal
