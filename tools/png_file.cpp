/*
 * Hands an Image to libpng's simplified API and turns its failure into an exception.
 */
#include "tools/png_file.hpp"

#include <png.h>

#include <stdexcept>

namespace cavedart::tools {

void writePng(const std::string& path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means rows without gaps, as Image stores them.
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    throw std::runtime_error(path + ": " + png.message);
  }
}

}  // namespace cavedart::tools
