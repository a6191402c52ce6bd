#pragma once

#include <chrono>

#include "hosts/terminal/terminal_host.hpp"

namespace cavedart::tests {

// A terminal host's settings for a test: a frame a millisecond, and a short wait for the answer to its
// query, which a test's terminal gives at once or never.
inline platform::terminal::HostSettings quickSettings() {
  platform::terminal::HostSettings settings;
  settings.frameTime = std::chrono::milliseconds(1);
  settings.queryTimeout = std::chrono::milliseconds(50);
  return settings;
}

}  // namespace cavedart::tests
