#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

namespace cavedart::platform::terminal {

// The settings for play: no line editing or echo, and none of the operating system's handling of
// Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q, so they arrive as keys like any other.
termios rawModeOf(const termios& settings);

// The terminal the program runs on, opened for reading and writing; nothing when there is none.
std::optional<int> openControllingTerminal();

// Whether `fd` is the very terminal device that `terminalFd` is: the same character device.
bool isSameTerminal(int fd, int terminalFd);

struct WindowSize {
  int columns = 0;
  int rows = 0;
};
std::optional<WindowSize> windowSizeOf(int fd);

}  // namespace cavedart::platform::terminal
