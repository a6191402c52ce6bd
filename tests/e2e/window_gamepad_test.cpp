// The window's gamepads, played in this process, as SDL's virtual game controllers exist only in the
// process that makes them: the game runs in a real window on a virtual display of its own, while a
// second thread holds and lets go of a virtual controller's buttons and stick and looks at what the
// game shows.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "hosts/scripted/scripted_platform.hpp"
#include "hosts/window/window_host.hpp"
#include "platform/host_ended.hpp"
#include "screen_picture/font_file.hpp"
#include "tests/e2e/x_display.hpp"

namespace cavedart::e2e {
namespace {

using namespace std::chrono_literals;
using platform::Cell;
using platform::DisplayFrame;

constexpr auto frameTime = 100ms;
constexpr auto deadline = 20s;
constexpr std::uint8_t yellow = 14;

// What the game showed last, for the other thread to look at.
class WatchedDisplay final : public platform::Display {
 public:
  explicit WatchedDisplay(platform::Display& shown) : shown_(shown) {}
  platform::DisplayClass displayClass() const override { return shown_.displayClass(); }
  platform::DisplayStartState startState() const override { return shown_.startState(); }
  void beep() override { shown_.beep(); }
  void show(const DisplayFrame& frame) override {
    shown_.show(frame);
    std::lock_guard lock(mutex_);
    cells_.assign(frame.cells.begin(), frame.cells.end());
    columns_ = frame.columns;
  }

  // The row of the ship's yellow middle, none before the flight.
  std::optional<int> shipRow() const {
    std::lock_guard lock(mutex_);
    for (std::size_t index = 0; index < cells_.size(); ++index) {
      const Cell& cell = cells_[index];
      if ((cell.attribute & 0x0F) == yellow && cell.character != ' ')
        return static_cast<int>(index) / columns_;
    }
    return std::nullopt;
  }
  bool shows(const std::string& text) const { return rowsText().find(text) != std::string::npos; }
  // The top rows, where the cave's ceiling scrolls by.
  std::string ceiling() const { return rowsText().substr(0, static_cast<std::size_t>(8 * columns_)); }

 private:
  std::string rowsText() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const Cell& cell : cells_) text += static_cast<char>(cell.character);
    return text;
  }

  platform::Display& shown_;
  mutable std::mutex mutex_;
  std::vector<Cell> cells_;
  int columns_ = 1;
};

bool waitUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// A game controller of SDL's own, plugged in until it is unplugged.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = index_ < 0 ? nullptr : SDL_JoystickOpen(index_);
  }
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool plugged() const { return joystick_ != nullptr; }
  void button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void stickY(Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, value); }
  void press(SDL_GameControllerButton pressed) {
    button(pressed, true);
    std::this_thread::sleep_for(30ms);
    button(pressed, false);
    std::this_thread::sleep_for(30ms);
  }
  void unplug() {
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(index_);
    joystick_ = nullptr;
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

class WindowGamepad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display_.name().empty()) << "no virtual display";
    setenv("DISPLAY", display_.name().c_str(), 1);
    // The window of a display without a window manager may never have the focus
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }

  // Runs the game in this thread while `play` drives it from another; the game's exit status.
  int playWhile(const std::function<void(WatchedDisplay&)>& play) {
    const platform::dots::Font font = platform::dots::loadFontFile(CAVEDART_FONT_FILE);
    platform::window::WindowHost host(font, {std::chrono::nanoseconds(frameTime).count(), false, {}});
    WatchedDisplay watched(host);
    platform::ScriptedTraps traps;
    std::thread player([&] {
      play(watched);
      if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure()) {
        // Whatever went wrong, the game is made to end: the window is closed
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    });
    int status = -1;
    try {
      status = runProgram(platform::Platform{watched, host, host, traps}, &flightLoop);
    } catch (const platform::HostEnded& ended) {
      status = ended.exitStatus;
    }
    player.join();
    return status;
  }

  VirtualDisplay display_{1024, 768};
};

// The rows the ship moves over this time.
int rowsMovedOver(WatchedDisplay& game, std::chrono::milliseconds wait) {
  const int before = game.shipRow().value_or(-100);
  std::this_thread::sleep_for(wait);
  return game.shipRow().value_or(-100) - before;
}

TEST_F(WindowGamepad, TheDpadAndStickSteerTheButtonsAnswerAndUnpluggingLetsGo) {
  const int status = playWhile([](WatchedDisplay& game) {
    VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    ASSERT_TRUE(waitUntil([&] { return game.shipRow().has_value(); })) << "no flight";

    // Held for five frame times, the ship moves about five rows; tapped, one
    const int start = *game.shipRow();
    const auto pressed = std::chrono::steady_clock::now();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    std::this_thread::sleep_for(5 * frameTime);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    const auto held = std::chrono::steady_clock::now() - pressed;
    std::this_thread::sleep_for(2 * frameTime);
    const int moved = *game.shipRow() - start;
    const auto heldFrames = static_cast<int>(held / frameTime);
    EXPECT_GE(moved, heldFrames - 1) << "held " << heldFrames << " frame times";
    EXPECT_LE(moved, heldFrames + 2) << "held " << heldFrames << " frame times";
    const int beforeTap = *game.shipRow();
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    std::this_thread::sleep_for(3 * frameTime);
    EXPECT_EQ(*game.shipRow() - beforeTap, -1) << "a tap moves the ship one row";

    // Unplugged while it holds the d-pad, the pad lets go: the ship stops
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    std::this_thread::sleep_for(2 * frameTime);
    pad.unplug();
    std::this_thread::sleep_for(2 * frameTime);
    EXPECT_EQ(rowsMovedOver(game, 4 * frameTime), 0) << "the ship flew on with its pad unplugged";

    // Another pad plugged in steers with its stick into the ceiling; at the prompt "y" and Enter fly on
    VirtualPad another;
    ASSERT_TRUE(another.plugged()) << SDL_GetError();
    std::this_thread::sleep_for(frameTime);
    another.stickY(-30000);
    ASSERT_TRUE(waitUntil([&] { return game.shows("Play again?(y/n)"); })) << "no crash";
    another.stickY(0);
    std::this_thread::sleep_for(2 * frameTime);
    const std::string atPrompt = game.ceiling();
    another.press(SDL_CONTROLLER_BUTTON_Y);
    another.press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(waitUntil([&] { return game.ceiling() != atPrompt; })) << "it did not fly on";

    // Crashed again, "n" and Enter end the game
    another.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    ASSERT_TRUE(waitUntil([&] { return game.shows("Play again?(y/n)"); })) << "no second crash";
    another.button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    std::this_thread::sleep_for(2 * frameTime);
    another.press(SDL_CONTROLLER_BUTTON_X);
    another.press(SDL_CONTROLLER_BUTTON_A);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(WindowGamepad, StartPausesTheFlightAndGoesOnAsThePauseKeyDoes) {
  const int status = playWhile([](WatchedDisplay& game) {
    VirtualPad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    ASSERT_TRUE(waitUntil([&] { return game.shipRow().has_value(); })) << "no flight";
    pad.press(SDL_CONTROLLER_BUTTON_START);
    std::this_thread::sleep_for(2 * frameTime);
    const std::string paused = game.ceiling();
    std::this_thread::sleep_for(8 * frameTime);
    EXPECT_EQ(game.ceiling(), paused) << "the cave moved while paused";
    pad.press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(waitUntil([&] { return game.ceiling() != paused; })) << "Start again did not go on";
    pad.press(SDL_CONTROLLER_BUTTON_B);  // Escape ends the flight
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace cavedart::e2e
