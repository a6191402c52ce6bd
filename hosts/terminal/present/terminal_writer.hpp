#pragma once

#include <string>
#include <string_view>

#include "frame_handling/host_clock.hpp"

namespace cavedart::platform::terminal {

// Writes to a terminal through a descriptor that does not block: what the terminal does not take at
// once waits for the next call, so that a terminal that stopped reading (a stalled remote link) holds
// up neither the signals nor the game.
class TerminalWriter {
 public:
  explicit TerminalWriter(int fd) : fd_(fd) {}

  // Nothing waits to be written.
  bool idle() const { return pending_.empty(); }
  // Adds the bytes after what waits and writes what the terminal takes now; false when it went away.
  bool send(std::string_view bytes);
  bool flush() { return send({}); }
  // For the last words on the way out: waits up to `patience` for the terminal to take them, and not
  // at all once a terminal has let that time pass.
  void finish(std::string_view bytes, Nanoseconds patience);
  bool stalled() const { return stalled_; }

 private:
  int fd_;
  std::string pending_;
  bool stalled_ = false;
};

}  // namespace cavedart::platform::terminal
