#pragma once

#include "platform/terminal/terminal_host_options.hpp"

// Plays in a window of its own; the exit status.
int playInWindow(const cavedart::platform::terminal::HostOptions& options);
