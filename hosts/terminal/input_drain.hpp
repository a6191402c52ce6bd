#pragma once

#include <cstdint>

namespace cavedart::platform::terminal {

// Reads and drops what the terminal still sends until it answers a device-attributes query (CSI c)
// sent now, or until timeout_ms passes. After the keyboard flags are popped, a key released just
// before the pop still arrives in the protocol's form; drained, it never reaches the shell. Returns
// at once when the terminal can take no query.
void drainUntilAnswered(int terminalFd, std::int64_t timeout_ms);

}  // namespace cavedart::platform::terminal
