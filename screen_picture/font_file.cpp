#include "screen_picture/font_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace cavedart::platform::dots {
namespace {

// Far above any 8 x 8 font (512 glyphs and a Unicode table take a few KB), so a file that is not a
// font, or a compressed bomb, is refused before it fills memory.
constexpr std::size_t largestFont = 1 << 20;
constexpr char tooLarge[] = "too large to be an 8 x 8 font";

// What a file that is not a regular one is, for the message.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a plain file";
}

[[noreturn]] void notRegular(mode_t mode) {
  throw FontError(std::string("unreadable: ") + kindOf(mode) + ", not a regular file");
}

[[noreturn]] void unreadable(int error) {
  throw FontError(std::string("unreadable: ") + std::strerror(error));
}

struct FileCloser {
  int fd;
  ~FileCloser() { close(fd); }
};

// Only a regular file is read: a FIFO or a device could keep the reader waiting for ever, so the file
// is opened without waiting for a writer and looked at before a byte is read.
std::vector<std::uint8_t> readAll(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) throw FontError("missing: no such file");
    // A socket cannot be opened at all; it is named for what it is.
    struct stat status {};
    if (error == ENXIO && stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
      notRegular(status.st_mode);
    unreadable(error);
  }
  FileCloser closer{fd};
  struct stat status {};
  if (fstat(fd, &status) != 0) unreadable(errno);
  if (!S_ISREG(status.st_mode)) notRegular(status.st_mode);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) unreadable(errno);
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > largestFont) throw FontError(tooLarge);
  }
}

bool isGzip(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// Every member of the file, one after the other, as gzip -d reads it; bytes after the last member that
// do not start another are left, as gzip leaves them.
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
  for (;;) {
    const int result = inflate(&stream, Z_FINISH);
    if (result == Z_STREAM_END) {
      if (isGzip({stream.next_in, stream.avail_in}) && stream.avail_out > 0) {
        inflateReset(&stream);
        continue;
      }
      if (stream.avail_out == 0) throw FontError(tooLarge);
      bytes.resize(bytes.size() - stream.avail_out);
      return bytes;
    }
    if (stream.avail_out == 0) throw FontError(tooLarge);
    if (result == Z_DATA_ERROR) {
      throw FontError(std::string("malformed: bad gzip data (") + (stream.msg ? stream.msg : "corrupt") +
                      ")");
    }
    throw FontError("truncated: the gzip data ends early");
  }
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
