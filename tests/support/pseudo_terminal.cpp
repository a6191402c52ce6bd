/*
 * Opens a pseudo-terminal pair, keeps the slave's first settings so that later ones can be
 * compared with them, and closes each side at most once: a side closed early is marked -1, which
 * the destructor skips.
 */
#include "tests/support/pseudo_terminal.hpp"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace cavedart::tests {

PseudoTerminal::PseudoTerminal(int columns, int rows) {
  // winsize takes rows before columns: the default 80 by 43 becomes {43, 80, 0, 0}.
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::system_error(errno, std::generic_category(), "openpty");
  // A child the test starts gets the side it is given, and no other.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &settingsBefore_);
}

PseudoTerminal::~PseudoTerminal() {
  for (int fd : {master_, slave_}) {
    if (fd >= 0) close(fd);
  }
}

// Reads through the slave, so call it before closeSlave().
termios PseudoTerminal::now() const {
  termios settings{};
  tcgetattr(slave_, &settings);
  return settings;
}

bool PseudoTerminal::givenBack() const {
  const termios a = now();
  const termios& b = settingsBefore_;
  // Field by field, as termios has no comparison of its own.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

void PseudoTerminal::type(std::string_view bytes) const {
  // A partial write counts as a failure, just like -1.
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("the terminal took no keys: " + std::string(bytes));
}

void PseudoTerminal::hangUp() {
  if (master_ < 0) return;
  close(master_);
  master_ = -1;
}

void PseudoTerminal::closeSlave() {
  if (slave_ < 0) return;
  close(slave_);
  slave_ = -1;
}

}  // namespace cavedart::tests
