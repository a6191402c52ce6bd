#pragma once

#include <unistd.h>

#include <string>

namespace cavedart::tests {

// What a descriptor that does not block holds now: everything written to its other end so far.
inline std::string readNow(int fd) {
  std::string bytes;
  char piece[4096];
  for (ssize_t count; (count = read(fd, piece, sizeof piece)) > 0;)
    bytes.append(piece, static_cast<std::size_t>(count));
  return bytes;
}

}  // namespace cavedart::tests
