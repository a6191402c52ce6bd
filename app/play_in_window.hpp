#pragma once

#include "app/host_options.hpp"

// Plays in a window of its own; the exit status.
int playInWindow(const cavedart::app::HostOptions& options);
