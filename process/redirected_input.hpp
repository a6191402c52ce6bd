#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace cavedart::platform {

// Standard input could not be read: an error other than its end. A run-time error in every host.
class StandardInputFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Standard input where it is not the console (a file, a pipe), read a piece at a time; the host waits
// until it can be read, serving its own events meanwhile.
class RedirectedInput {
 public:
  explicit RedirectedInput(int fd) : fd_(fd) {}

  bool hasByte() const { return next_ < buffer_.size(); }
  std::uint8_t take() { return buffer_[next_++]; }

  enum class Piece { read, ended, none };
  // One read: bytes, the end, or none yet (interrupted, or nothing there). Throws StandardInputFailed
  // when the input fails other than at its end.
  Piece readPiece();

  int fd() const { return fd_; }

 private:
  int fd_;
  std::vector<std::uint8_t> buffer_;
  std::size_t next_ = 0;
};

}  // namespace cavedart::platform
