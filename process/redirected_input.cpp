/*
 * Refills the buffer with one read(), dropping bytes not yet taken, so the caller empties it with
 * take() first.
 */
#include "process/redirected_input.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cavedart::platform {
namespace {

constexpr std::size_t inputPiece = 65536;

}  // namespace

RedirectedInput::Piece RedirectedInput::readPiece() {
  buffer_.resize(inputPiece);
  ssize_t count = read(fd_, buffer_.data(), buffer_.size());
  // Kept before later calls can change errno.
  int readError = errno;
  // A failed read returns -1, which leaves the buffer empty.
  buffer_.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  next_ = 0;
  if (count > 0) return Piece::read;
  if (count == 0) return Piece::ended;
  if (readError == EINTR || readError == EAGAIN) return Piece::none;
  throw StandardInputFailed(std::strerror(readError));
}

}  // namespace cavedart::platform
