#pragma once

#include <termios.h>

#include <string_view>

namespace cavedart::tests {

// A pseudo-terminal for a test: the side a host or the program runs on, and the terminal's own side
// that the test holds, of the size given; whatever is still open is closed with it.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(int columns = 80, int rows = 43);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The side a host runs on; none once closed.
  int slave() const { return slave_; }
  int master() const { return master_; }
  // Its settings as they were made, and as they are now.
  const termios& before() const { return settingsBefore_; }
  termios now() const;
  // The settings are as they were made: every flag and control character.
  bool givenBack() const;
  // As the keyboard sends them.
  void type(std::string_view bytes) const;
  // The terminal's side closes: the host's side reads an error from then on.
  void hangUp();
  // The host's side closes: once no process holds it, the terminal's side reads an error.
  void closeSlave();

 protected:
  int master_ = -1;
  int slave_ = -1;
  termios settingsBefore_{};
};

}  // namespace cavedart::tests
