#pragma once

#include <ostream>
#include <string>

namespace cavedart::e2e {

// How the terminal on the other side of the pty answers the program's keyboard query.
enum class KeyboardProtocol {
  releases,  // has the protocol that reports key releases
  legacy,    // answers only the device attributes, as tmux or xterm do
};

// For test names: without it a parameter prints as its bytes.
inline void PrintTo(KeyboardProtocol protocol, std::ostream* out) {
  *out << (protocol == KeyboardProtocol::releases ? "with releases" : "without releases");
}

enum class TestKey { up, down, left, right, escape, enter, ctrlC, character };

struct KeyPress {
  TestKey key;
  char character = 0;  // for TestKey::character: a printable ASCII letter
};

inline KeyPress letter(char character) {
  return {TestKey::character, character};
}

enum class KeyAction { press, repeat, release };

// The bytes a terminal sends for the key, given the keyboard flags the program pushed. A terminal
// without the protocol, or with flags 0, sends the legacy bytes and nothing on a release.
std::string keyBytes(KeyPress key, KeyAction action, KeyboardProtocol protocol, int keyboardFlags);

}  // namespace cavedart::e2e
