#pragma once

#include <string>

#include "tools/dot_image.hpp"

namespace cavedart::tools {

// Writes the picture as an 8-bit RGBA PNG file. Throws std::runtime_error naming the file when it
// cannot.
void writePng(const std::string& path, const Image& image);

}  // namespace cavedart::tools
