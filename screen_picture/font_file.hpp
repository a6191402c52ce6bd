#pragma once

#include <string>

#include "screen_picture/font.hpp"

namespace cavedart::platform::dots {

// The code page 437 8 x 8 font of Debian's console-data package.
inline constexpr const char* defaultFontPath = "/usr/share/consolefonts/alt-8x8.psf.gz";
inline constexpr const char* defaultFontPackage = "console-data";

// Reads a PSF file, gzip-compressed (of one member or more) or not; only a regular file is read. Throws
// FontError whose what() names the file and says what is wrong (missing, unreadable or not a regular
// file, truncated, malformed, too large, wrong glyph size).
Font loadFontFile(const std::string& path);

}  // namespace cavedart::platform::dots
