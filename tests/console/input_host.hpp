#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/machine.hpp"
#include "hosts/scripted/scripted_platform.hpp"

namespace cavedart::testing_input {

using platform::KeyStroke;
using Keys = std::vector<KeyStroke>;

namespace key {
inline constexpr KeyStroke enter{13, 0x1C};
inline constexpr KeyStroke escape{27, 0x01};
inline constexpr KeyStroke backspace{8, 0x0E};
inline constexpr KeyStroke tab{9, 0x0F};
inline constexpr KeyStroke ctrlBreak{0, 0};
inline constexpr KeyStroke home{0, 0x47};
inline constexpr KeyStroke up{0, 0x48};
inline constexpr KeyStroke left{0, 0x4B};
inline constexpr KeyStroke right{0, 0x4D};
inline constexpr KeyStroke end{0, 0x4F};
inline constexpr KeyStroke ins{0, 0x52};
inline constexpr KeyStroke del{0, 0x53};
inline constexpr KeyStroke ctrlLeft{0, 0x73};
inline constexpr KeyStroke ctrlRight{0, 0x74};
inline constexpr KeyStroke ctrlEnd{0, 0x75};
inline constexpr KeyStroke f1{0, 0x3B};
inline constexpr KeyStroke altA{0, 0x1E};
inline constexpr KeyStroke notInTable{0, 0x45};
constexpr KeyStroke ctrl(char letter) {
  return {static_cast<std::uint8_t>(letter - '@'), 0};
}
}  // namespace key

// A piece of a key sequence: the character keys of a text, or one stroke.
struct KeyPiece {
  KeyPiece(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) strokes.push_back({static_cast<std::uint8_t>(*c), 0});
  }
  KeyPiece(KeyStroke stroke) : strokes{stroke} {}
  Keys strokes;
};

inline Keys keys(std::initializer_list<KeyPiece> pieces) {
  Keys all;
  for (const KeyPiece& piece : pieces) all.insert(all.end(), piece.strokes.begin(), piece.strokes.end());
  return all;
}

using Shown = platform::ScriptedDisplay::Shown;

// A row of a shown frame as text, trailing blanks dropped.
inline std::string rowText(const Shown& shown, int row) {
  std::string text;
  for (int c = 0; c < shown.columns; ++c) {
    text.push_back(
        static_cast<char>(shown.cells[static_cast<std::size_t>((row - 1) * shown.columns + c)].character));
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The scripted keyboard, noting what the display showed each time the program waited for input.
class WaitWatchingKeyboard final : public platform::KeyboardDevice {
 public:
  WaitWatchingKeyboard(platform::ScriptedKeyboard& keyboard, const platform::ScriptedDisplay& display)
      : keyboard_(keyboard), display_(display) {}
  std::uint8_t startScanByte() const override { return keyboard_.startScanByte(); }
  void poll(platform::KeyboardSink& sink) override { keyboard_.poll(sink); }
  void pollAtSample(platform::KeyboardSink& sink) override { keyboard_.pollAtSample(sink); }
  void waitForInput() override {
    shownWhileWaiting.push_back(display_.shown().empty() ? Shown{} : display_.lastShown());
    keyboard_.waitForInput();
  }
  std::vector<Shown> shownWhileWaiting;

 private:
  platform::ScriptedKeyboard& keyboard_;
  const platform::ScriptedDisplay& display_;
};

// A machine on the scripted host with the game's 40 x 43 screen, drawing on page 1 and showing it.
struct InputHost {
  InputHost() {
    screen().setSize(40, 43);
    screen().setTextMode(0, omitted, 1, 1);
  }

  TextScreen& screen() { return machine.screen(); }
  Keyboard& keyboard() { return machine.keyboard(); }

  // Each key pressed on its own, the program waiting for it.
  void press(const Keys& strokes) {
    for (const KeyStroke& stroke : strokes) host.keyboard.addStep({{}, {stroke}});
  }
  // Keys already waiting in the queue.
  void typeAhead(const Keys& strokes) { host.keyboard.deliverNow({{}, strokes}); }
  void redirectInput(const std::string& bytes) {
    host.streams.redirectInput(bytes);
    redirected.input = true;
  }

  // A row of the active page as text, trailing blanks dropped.
  std::string row(int r) {
    std::string text;
    for (int c = 1; c <= screen().columns(); ++c) {
      text.push_back(static_cast<char>(screen().cell(screen().activePage(), r, c).character));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::pair<int, int> cursor() { return {screen().cursorRow(), screen().cursorColumn()}; }
  // Where the shown cursor stood at each wait for a key.
  std::vector<std::pair<int, int>> cursorsWhileWaiting() const {
    std::vector<std::pair<int, int>> cursors;
    for (const Shown& shown : watchingKeyboard.shownWhileWaiting) {
      cursors.emplace_back(shown.cursor.row, shown.cursor.column);
    }
    return cursors;
  }
  int beeps() const { return host.display.beeps(); }

  platform::ScriptedPlatform host;
  WaitWatchingKeyboard watchingKeyboard{host.keyboard, host.display};
  ConsoleRedirected redirected;
  Machine machine{
      platform::Platform{host.display, watchingKeyboard, host.streams, host.traps}, redirected, {}};
};

class InputTest : public ::testing::Test, protected InputHost {};

}  // namespace cavedart::testing_input
