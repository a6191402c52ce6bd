/*
 * Checks the table from code page 437 codes to Unicode glyphs and the lookup that leads back.
 */
#include "pc_text/code_page_437.hpp"

#include <gtest/gtest.h>

namespace cavedart::platform {
namespace {

TEST(CodePage437, GlyphsOfTheCavesCodesAndTheControlRange) {
  EXPECT_EQ(codePage437[0x00], U' ');
  EXPECT_EQ(codePage437[0x01], U'\u263A');
  EXPECT_EQ(codePage437[0x2A], U'*');
  EXPECT_EQ(codePage437[0x7F], U'\u2302');
  EXPECT_EQ(codePage437[0xB2], U'\u2593');
  EXPECT_EQ(codePage437[0xF7], U'\u2248');
  EXPECT_EQ(codePage437[0xFF], U'\u00A0');
}

TEST(CodePage437, EveryGlyphMapsBackToItsCode) {
  // Starts at 1 because code 0 shows a space too, and the way back from a space gives 32.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(codePage437Of(codePage437[code]), code) << code;
  }
  EXPECT_EQ(codePage437Of(U' '), 32);
  EXPECT_EQ(codePage437Of(U'\u20AC'), std::nullopt);  // the euro sign has no code
}

}  // namespace
}  // namespace cavedart::platform
