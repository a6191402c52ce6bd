/*
 * Finds a text by its 16-bit key with a scan of a constant table, so that bare error numbers and
 * full keys go through one function. The views point at string literals and stay valid for the
 * whole run.
 */
#include "runtime/message_table.hpp"

#include <array>

namespace cavedart {
namespace {

struct Entry {
  std::uint16_t key;
  std::string_view text;
};

constexpr std::array entries{
    Entry{0x1004, "Out of DATA"},
    Entry{0x1005, "Illegal function call"},
    Entry{0x1006, "Overflow"},
    Entry{0x1007, "Out of memory"},
    Entry{0x100B, "Division by zero"},
    Entry{0x100E, "Out of string space"},
    Entry{0x1010, "String formula too complex"},
    Entry{0x103E, "Input past end of file"},
    Entry{0x10FF, "Unprintable error"},
    Entry{0x8000, "Redo from start"},
    Entry{0x8007, "Hit any key to return to system"},
    Entry{0x8008, " in "},
    Entry{0x800B, "module "},
    Entry{0x800C, " at address "},
    Entry{0x800D, "*Break*"},
    Entry{0x9000, "String space corrupt"},
    Entry{0x9800, "Requires DOS 2.10 or later"},
    Entry{0x9802, "Out of memory"},
};

constexpr std::uint16_t unprintable = 0x10FF;

}  // namespace

std::string_view MessageTable::text(std::uint16_t key) {
  // Error 11 becomes 0x100B, "Division by zero".
  if ((key >> 8) == 0) key = static_cast<std::uint16_t>(0x1000 | key);
  for (const Entry& entry : entries) {
    if (entry.key == key) return entry.text;
  }
  // The recursion ends because 0x10FF has its own entry; removing that entry would make it
  // endless.
  return text(unprintable);
}

}  // namespace cavedart
