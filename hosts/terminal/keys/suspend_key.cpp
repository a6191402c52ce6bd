#include "hosts/terminal/keys/suspend_key.hpp"

namespace cavedart::platform::terminal {
namespace {

// The Z key's stroke with Ctrl; the same code typed as text (an arrow, in code page 437) is no Ctrl-Z.
constexpr KeyStroke ctrlZ{0x1A, 0x2C, true};

}  // namespace

void SuspendKey::keyStroke(const KeyStroke& stroke) {
  if (stroke.character == ctrlZ.character && stroke.scanCode == ctrlZ.scanCode) {
    requested_ = true;
    return;
  }
  next_.keyStroke(stroke);
}

bool SuspendKey::takeRequest() {
  bool requested = requested_;
  requested_ = false;
  return requested;
}

}  // namespace cavedart::platform::terminal
