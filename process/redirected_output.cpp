/*
 * Writes the kept bytes together and remembers the first failure, after which later text is
 * dropped unwritten.
 */
#include "process/redirected_output.hpp"

#include <cerrno>
#include <cstring>

#include "process/write_all.hpp"

namespace cavedart::platform {

void RedirectedOutput::flush() {
  if (pending_.empty()) return;
  if (failure_ == 0 && !writeAll(output_, pending_)) failure_ = errno;
  pending_.clear();
}

void RedirectedOutput::finish() {
  flush();
  if (failure_ == 0) return;
  writeAll(error_, std::string("cavedart: cannot write standard output: ") + std::strerror(failure_) + "\n");
  // A second finish() does not repeat the message.
  failure_ = 0;
}

}  // namespace cavedart::platform
