/*
 * Derives the terminal settings for play and asks the system about terminals, changing none
 * itself: rawModeOf returns an edited copy for the caller to apply. Failed queries come back as an
 * empty optional or false.
 */
#include "hosts/terminal/tty.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cavedart::platform::terminal {

termios rawModeOf(const termios& settings) {
  termios raw = settings;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // With VMIN at 0 a read that finds nothing may return 0, which TerminalHost::readTerminal takes
  // for a terminal that is gone.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::optional<int> openControllingTerminal() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return fd;
}

namespace {

// The terminal device behind fd: /dev/tty itself stands for the process's terminal, which only the
// terminal can name.
std::optional<dev_t> terminalDeviceOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return std::nullopt;
  unsigned int device = 0;
  if (ioctl(fd, TIOCGDEV, &device) == 0) return static_cast<dev_t>(device);
  // A character device that is no terminal, such as /dev/null, fails the ioctl and is known by its
  // own number.
  return status.st_rdev;
}

}  // namespace

bool isSameTerminal(int fd, int terminalFd) {
  std::optional<dev_t> stream = terminalDeviceOf(fd);
  // Two empty optionals compare equal, so a failed lookup of fd is ruled out first.
  return stream && stream == terminalDeviceOf(terminalFd);
}

std::optional<WindowSize> windowSizeOf(int fd) {
  winsize size{};
  // A size of zero means unknown; TerminalHost::refreshSize then keeps the size it had.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return WindowSize{size.ws_col, size.ws_row};
}

}  // namespace cavedart::platform::terminal
