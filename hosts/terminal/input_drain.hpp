#pragma once

#include "frame_handling/host_clock.hpp"

namespace cavedart::platform::terminal {

// Reads and drops what the terminal still sends until it answers a device-attributes query (CSI c)
// sent now, or until `timeout` passes. After the keyboard flags are popped, a key released just
// before the pop still arrives in the protocol's form; drained, it never reaches the shell. Returns
// at once when the terminal can take no query.
void drainUntilAnswered(int terminalFd, Nanoseconds timeout);

}  // namespace cavedart::platform::terminal
