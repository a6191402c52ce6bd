#pragma once

#include <string>

#include "screen_picture/font.hpp"

namespace cavedart::platform::dots {

// Reads a PSF file, gzip-compressed (of one member or more) or not; only a regular file is read. Throws
// FontError whose what() names the file and says what is wrong (missing, unreadable or not a regular
// file, truncated, malformed, too large, wrong glyph size).
Font loadFontFile(const std::string& path);

}  // namespace cavedart::platform::dots
