#pragma once

namespace cavedart::platform {

// Thrown by a host whose terminal or window went away, or that was told to stop from outside: the
// program unwinds, its owners give everything back, and main ends with this status.
struct HostEnded {
  int exitStatus;
};

}  // namespace cavedart::platform
