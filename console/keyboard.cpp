#include "console/keyboard.hpp"

#include <array>

#include "runtime/program_end.hpp"

namespace cavedart {
namespace {

struct ScanCodeRange {
  std::uint8_t first;
  std::uint8_t last;
};

// The extended keys the keyboard knows, row by row as the keyboard service numbers them.
constexpr std::array<ScanCodeRange, 16> keyTableRows = {{
    {0x03, 0x03},  // Ctrl-2
    {0x0F, 0x0F},  // Shift-Tab
    {0x10, 0x19},  // Alt-Q .. Alt-P
    {0x1E, 0x26},  // Alt-A .. Alt-L
    {0x2C, 0x32},  // Alt-Z .. Alt-M
    {0x3B, 0x44},  // F1 .. F10
    {0x47, 0x49},  // Home, Up, PgUp
    {0x4B, 0x4B},  // Left
    {0x4D, 0x4D},  // Right
    {0x4F, 0x53},  // End, Down, PgDn, Ins, Del
    {0x54, 0x71},  // Shift-, Ctrl- and Alt-F1 .. F10
    {0x72, 0x72},  // Ctrl-PrtSc
    {0x73, 0x77},  // Ctrl-Left, Ctrl-Right, Ctrl-End, Ctrl-PgDn, Ctrl-Home
    {0x78, 0x83},  // Alt-1 .. Alt-0, Alt-minus, Alt-equals
    {0x84, 0x84},  // Ctrl-PgUp
    {0x85, 0x8C},  // F11, F12 and their shifted, Ctrl and Alt forms
}};

constexpr std::array<bool, 256> keyTable = [] {
  std::array<bool, 256> known{};
  for (const ScanCodeRange& row : keyTableRows) {
    for (int code = row.first; code <= row.last; ++code) known[code] = true;
  }
  return known;
}();

}  // namespace

KeyEvent keyEventOf(const platform::KeyStroke& stroke) {
  if (stroke.character == 0) {
    return stroke.scanCode == 0 ? KeyEvent::ctrlBreak() : KeyEvent::extendedKey(stroke.scanCode);
  }
  // the enhanced service marks the grey keys with 0xE0 (and some with 0xF0) instead of 0
  if (stroke.enhanced && (stroke.character == 0xE0 || stroke.character == 0xF0)) {
    return KeyEvent::extendedKey(stroke.scanCode);
  }
  return KeyEvent::character(stroke.character);
}

bool inKeyTable(std::uint8_t scanCode) {
  return keyTable[scanCode];
}

Keyboard::Keyboard(platform::KeyboardDevice& device, platform::StandardStreams& streams,
                   const ConsoleRedirected& redirected)
    : device_(device), streams_(streams), redirected_(redirected), lastScanByte_(device.startScanByte()) {}

std::uint8_t Keyboard::sampleScanCode() {
  device_.pollAtSample(*this);
  return lastScanByte_;
}

std::string Keyboard::readKey() {
  if (redirected_.input) {
    std::optional<std::uint8_t> byte = streams_.readInputByte();
    if (!byte) endProgram();
    return std::string(1, static_cast<char>(*byte));
  }
  device_.poll(*this);
  while (!queue_.empty()) {
    KeyEvent event = queue_.front();
    queue_.pop_front();
    switch (event.kind) {
      case KeyEvent::Kind::character:
        return std::string(1, static_cast<char>(event.code));
      case KeyEvent::Kind::extendedKey:
        if (!inKeyTable(event.code)) return {};
        return std::string{'\0', static_cast<char>(event.code)};
      case KeyEvent::Kind::ctrlBreak:
        continue;  // no key to read: on to the next event
    }
  }
  return {};
}

void Keyboard::discardTypeAhead() {
  device_.poll(*this);
  queue_.clear();
}

void Keyboard::waitForKey() {
  waitForEvent();
  queue_.pop_front();
}

bool Keyboard::eventWaiting() {
  device_.poll(*this);
  return !queue_.empty();
}

void Keyboard::waitForEvent() {
  while (!eventWaiting()) device_.waitForInput();
}

std::optional<KeyEvent> Keyboard::takeEvent() {
  if (!eventWaiting()) return std::nullopt;
  KeyEvent event = queue_.front();
  queue_.pop_front();
  return event;
}

void Keyboard::keyStroke(const platform::KeyStroke& stroke) {
  if (queue_.size() < queueCapacity_events) queue_.push_back(keyEventOf(stroke));
}

}  // namespace cavedart
