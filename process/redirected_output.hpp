#pragma once

#include <cstdint>
#include <string>

namespace cavedart::platform {

// Standard output where it is not the console (a file, a pipe): what the program writes is kept and
// written in one piece when the host next waits or ends, as a report is one text. One that cannot be
// written is said once on standard error at the end; the program goes on meanwhile.
class RedirectedOutput {
 public:
  RedirectedOutput(int output, int error) : output_(output), error_(error) {}

  void put(std::uint8_t byte) { pending_ += static_cast<char>(byte); }
  void flush();
  // What is left is written, and a failure said.
  void finish();

 private:
  int output_;
  int error_;
  std::string pending_;
  int failure_ = 0;  // the errno of the first write that failed
};

}  // namespace cavedart::platform
