#include "platform/dots/font_file.hpp"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace cavedart::platform::dots {
namespace {

// Far above any 8 x 8 font (512 glyphs and a Unicode table take a few KB), so a file that is not a
// font, or a compressed bomb, is refused before it fills memory.
constexpr std::size_t largestFont = 1 << 20;
constexpr char tooLarge[] = "too large to be an 8 x 8 font";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::vector<std::uint8_t> readAll(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    if (errno == ENOENT) throw FontError("missing: no such file");
    throw FontError(std::string("unreadable: ") + std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > largestFont) throw FontError(tooLarge);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get())) throw FontError(std::string("unreadable: ") + std::strerror(errno));
  return bytes;
}

bool isGzip(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

std::vector<std::uint8_t> gunzip(std::vector<std::uint8_t>& compressed) {
  z_stream stream{};
  // 16 above the window size: a gzip header and trailer, not a bare zlib stream
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw FontError("unreadable: zlib cannot start");
  std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&stream, inflateEnd);
  std::vector<std::uint8_t> bytes(largestFont + 1);
  stream.next_in = compressed.data();
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = bytes.data();
  stream.avail_out = static_cast<uInt>(bytes.size());
  int result = inflate(&stream, Z_FINISH);
  if (result == Z_STREAM_END) {
    bytes.resize(stream.total_out);
    return bytes;
  }
  if (stream.avail_out == 0) throw FontError(tooLarge);
  if (result == Z_DATA_ERROR) {
    throw FontError(std::string("malformed: bad gzip data (") + (stream.msg ? stream.msg : "corrupt") + ")");
  }
  throw FontError("truncated: the gzip data ends early");
}

}  // namespace

Font loadFontFile(const std::string& path) {
  try {
    std::vector<std::uint8_t> bytes = readAll(path);
    if (isGzip(bytes)) bytes = gunzip(bytes);
    return parsePsf(bytes);
  } catch (const FontError& error) {
    throw FontError(path + ": " + error.what());
  }
}

}  // namespace cavedart::platform::dots
