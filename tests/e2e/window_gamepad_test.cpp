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
    ++frames_;
  }

  // The frames shown so far.
  int frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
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
  int frames_ = 0;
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

// As the window manager's close button asks it.
void closeWindow() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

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
    platform::window::WindowHost host(font, {frameTime, false, {}});
    WatchedDisplay watched(host);
    platform::ScriptedTraps traps;
    std::thread player([&] {
      play(watched);
      if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure()) {
        // Whatever went wrong, the game is made to end: the window is closed
        closeWindow();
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

// Waits until the game has shown this many more frames; false when it stopped showing them.
bool waitFrames(const WatchedDisplay& game, int frames) {
  const int until = game.frames() + frames;
  return waitUntil([&] { return game.frames() >= until; });
}

// The rows the ship moves over this many frames.
int rowsMovedOver(const WatchedDisplay& game, int frames) {
  const int before = game.shipRow().value_or(-100);
  EXPECT_TRUE(waitFrames(game, frames)) << "no frames";
  return game.shipRow().value_or(-100) - before;
}

// A game in flight with a pad plugged in.
bool flyingWith(const VirtualPad& pad, const WatchedDisplay& game) {
  return pad.plugged() && waitUntil([&] { return game.shipRow().has_value(); });
}

TEST_F(WindowGamepad, TheDpadHeldSteersARowAFrameAndLetGoItStops) {
  const int status = playWhile([](WatchedDisplay& game) {
    VirtualPad pad;
    ASSERT_TRUE(flyingWith(pad, game)) << SDL_GetError();
    const int start = *game.shipRow();
    const int pressedAt = game.frames();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    ASSERT_TRUE(waitUntil([&] { return game.shipRow().value_or(start) >= start + 4; }))
        << "held, it did not steer";
    EXPECT_LE(game.frames() - pressedAt, 4 + 2) << "slower than a row a frame";
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    ASSERT_TRUE(waitFrames(game, 2));
    EXPECT_EQ(rowsMovedOver(game, 4), 0) << "let go, it flew on";
    pad.press(SDL_CONTROLLER_BUTTON_B);  // Escape ends the flight
  });
  EXPECT_EQ(status, 0);
}

TEST_F(WindowGamepad, ADpadTapMovesTheShipOneRow) {
  const int status = playWhile([](WatchedDisplay& game) {
    VirtualPad pad;
    ASSERT_TRUE(flyingWith(pad, game)) << SDL_GetError();
    const int before = *game.shipRow();
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_TRUE(waitFrames(game, 3));
    EXPECT_EQ(*game.shipRow() - before, -1);
    pad.press(SDL_CONTROLLER_BUTTON_B);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(WindowGamepad, UnpluggedWhileItHoldsTheDpadThePadLetsGo) {
  const int status = playWhile([](WatchedDisplay& game) {
    VirtualPad pad;
    ASSERT_TRUE(flyingWith(pad, game)) << SDL_GetError();
    const int start = *game.shipRow();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    ASSERT_TRUE(waitUntil([&] { return game.shipRow().value_or(start) <= start - 2; }))
        << "held, it did not steer";
    pad.unplug();
    ASSERT_TRUE(waitFrames(game, 2));
    EXPECT_EQ(rowsMovedOver(game, 4), 0) << "the ship flew on with its pad unplugged";
    closeWindow();
  });
  EXPECT_EQ(status, 0);
}

TEST_F(WindowGamepad, TheStickSteersAndYXAndAAnswerThePrompt) {
  const int status = playWhile([](WatchedDisplay& game) {
    VirtualPad pad;
    ASSERT_TRUE(flyingWith(pad, game)) << SDL_GetError();
    // Into the ceiling with the stick; at the prompt "y" and Enter fly on
    pad.stickY(-30000);
    ASSERT_TRUE(waitUntil([&] { return game.shows("Play again?(y/n)"); })) << "no crash";
    pad.stickY(0);
    const std::string atPrompt = game.ceiling();
    pad.press(SDL_CONTROLLER_BUTTON_Y);
    pad.press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(waitUntil([&] { return game.ceiling() != atPrompt; })) << "it did not fly on";
    // Crashed again, "n" and Enter end the game
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    ASSERT_TRUE(waitUntil([&] { return game.shows("Play again?(y/n)"); })) << "no second crash";
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    pad.press(SDL_CONTROLLER_BUTTON_X);
    pad.press(SDL_CONTROLLER_BUTTON_A);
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
