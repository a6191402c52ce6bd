/*
 * Holds back a key press until the next event shows whether it typed text, then delivers it. Any
 * other event sends the waiting press on first, so keys arrive in the order they were struck.
 */
#include "hosts/window/input/key_events.hpp"

#include <cstdint>

namespace cavedart::platform::window {

bool KeyEvents::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      flush();
      PhysicalKeyEvent key;
      // SDL numbers its keyboard scancodes by USB HID usage, so no table is needed.
      key.usage = static_cast<std::uint16_t>(event.key.keysym.scancode);
      if (event.type == SDL_KEYUP) {
        key.action = KeyAction::release;
        deliver_(key);
      } else {
        key.action = event.key.repeat != 0 ? KeyAction::repeat : KeyAction::press;
        waiting_ = key;
      }
      return true;
    }
    case SDL_TEXTINPUT:
      // Text with no press before it (an input method's) has no key to go with.
      if (waiting_) {
        waiting_->text = firstCodePoint(event.text.text);
        flush();
      }
      return true;
    default:
      flush();
      return false;
  }
}

void KeyEvents::flush() {
  if (!waiting_) return;
  // Copied and cleared before delivery, so a callback that leads back here cannot send the press
  // twice.
  PhysicalKeyEvent key = *waiting_;
  waiting_.reset();
  deliver_(key);
}

char32_t firstCodePoint(const char* text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = bytes[0];
  int length = 0;
  char32_t code = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    // Text cut short stops here at its closing NUL, before anything past it is read. For C3 A9, 3
    // shifted by six bits plus 0x29 gives U+00E9.
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (bytes[i] & 0x3F);
  }
  return code;
}

}  // namespace cavedart::platform::window
