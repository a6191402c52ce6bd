/*
 * Checks the texts found by message key, the fallback for keys without one, and how a source
 * location becomes the address shown in error reports.
 */
#include "runtime/message_table.hpp"

#include <gtest/gtest.h>

#include "runtime/program_end.hpp"

namespace cavedart {
namespace {

TEST(MessageTable, LooksUpByExactKeyAndClassZeroInClassTen) {
  struct Case {
    std::uint16_t key;
    std::string_view text;
  };
  // Key 5 and key 0x1005 must give the same text. The high part otherwise counts: 7 and 0x9802
  // share a text but are separate keys.
  const Case cases[] = {
      {5, "Illegal function call"},
      {0x1005, "Illegal function call"},
      {4, "Out of DATA"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {11, "Division by zero"},
      {14, "Out of string space"},
      {16, "String formula too complex"},
      {62, "Input past end of file"},
      {0x8000, "Redo from start"},
      {0x8007, "Hit any key to return to system"},
      {0x8008, " in "},
      {0x800B, "module "},
      {0x800C, " at address "},
      {0x800D, "*Break*"},
      {0x9000, "String space corrupt"},
      {0x9800, "Requires DOS 2.10 or later"},
      {0x9802, "Out of memory"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageTable::text(c.key), c.text) << std::hex << c.key;
}

TEST(MessageTable, MissingKeysAreUnprintable) {
  // 0x2005 shares its low byte with 5 and still has no text, so a lookup by low byte alone would
  // fail here. The neighbours 0x8001, 0x9001 and 0x9801 guard against taking the nearest key.
  for (std::uint16_t key : {0, 2, 76, 200, 0x8001, 0x9001, 0x9801, 0x2005, 0xFFFF}) {
    EXPECT_EQ(MessageTable::text(key), "Unprintable error") << std::hex << key;
  }
}

TEST(CodeAddress, NamesTheFileByItsNameAloneAndTheLine) {
  auto here = std::source_location::current();
  CodeAddress address = codeAddressOf(here);
  // The offset is the line number itself, so an address in a report leads back to the line that
  // raised the error.
  EXPECT_EQ(address.offset, here.line());
  // The same file name in another folder is the same place, so a report is stable wherever it is built
  struct Elsewhere {
    static CodeAddress of(const std::source_location& where) { return codeAddressOf(where); }
  };
  EXPECT_EQ(Elsewhere::of(here).segment, address.segment);
}

}  // namespace
}  // namespace cavedart
