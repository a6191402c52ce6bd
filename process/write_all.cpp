/*
 * Repeats write() until no byte is left or an error other than an interruption comes.
 */
#include "process/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace cavedart::platform {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // After 3 of 10 bytes, the next round offers 7.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace cavedart::platform
