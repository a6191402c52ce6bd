#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "frame_handling/frame_pace.hpp"
#include "frame_handling/pc_host.hpp"
#include "hosts/web/page_bridge.hpp"
#include "keyboard/controls/gamepad.hpp"
#include "keyboard/controls/held_controls.hpp"
#include "keyboard/pc_keyboard/input_queue.hpp"
#include "keyboard/physical_keys/physical_keyboard.hpp"
#include "platform/platform.hpp"
#include "screen_picture/font.hpp"
#include "screen_picture/page_dots.hpp"
#include "screen_picture/pixel_map.hpp"

namespace cavedart::platform::web {

// The game's host in a web page: a VGA-class colour display drawn as dots on the page's canvas, the
// page's physical key presses and releases turned into what a PC keyboard sends, and the standard
// streams as the console, whose text is drawn over the page. Its waits hand control back to the
// browser, so the page stays live while the program waits for a frame's time or a key. While the game
// is paused the page says so and the picture stands still; the page pauses it when it is hidden.
class WebHost final : public PcHost {
 public:
  WebHost(const dots::Font& font, Nanoseconds frameTime);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // From the page's key handlers: the key's KeyboardEvent.code and the character its layout typed.
  void keyEvent(std::string_view code, KeyAction action, char32_t text);
  // From the page's buttons: what a finger or the mouse holds now, and a control pressed and let go.
  void holdControls(ControlSource source, ControlSet controls) { held_.hold(source, controls, sinceStart()); }
  void typeControl(Control control);
  // From the page's poll of the gamepads: a pad's buttons by the standard layout's index, bit by bit,
  // and its left stick; a pad that has gone reads as nothing held.
  void padReading(int pad, std::uint32_t buttons, double stickX, double stickY);
  // A character from the phone's own keyboard, as the press and release of the key that types it.
  void typeCharacter(char32_t character);
  void focusLost();
  // The page went out of sight: the game pauses, as for the Pause key.
  void pageHidden() { playerLeft(); }
  void setLocks(bool capsLock, bool numLock) { keys_.setLocks(capsLock, numLock); }

  void poll(KeyboardSink& sink) override;
  void pollAtSample(KeyboardSink& sink) override;
  void waitForInput() override;

  bool inputIsConsole() const override { return true; }
  bool outputIsConsole() const override { return true; }
  // A page has no standard input of its own; the console's keys come from the keyboard.
  std::optional<std::uint8_t> readInputByte() override { return std::nullopt; }
  void writeOutputByte(std::uint8_t byte) override;

 private:
  // Brings the canvas up to date: what changed since the last time, the blink phase, the beep, the place.
  void present();
  // Draws these dots into the play area's pixels and puts those onto the canvas.
  void showDots(const dots::DotRect& area);
  Nanoseconds sinceStart() const { return pageNow() - start_; }
  // The page's turn: it runs its handlers and draws until `timeout` (none: until an event) has passed.
  void givePageTurn(std::optional<Nanoseconds> timeout);
  // How long the page may sleep before a held control's repeat is due; none when nothing repeats.
  std::optional<Nanoseconds> untilRepeat() const;

  FramePace pace_;  // the first frame is due at once
  Nanoseconds frameTime_;
  Nanoseconds served_;  // when the page last had its turn
  Nanoseconds start_;
  PhysicalKeyboard keys_{pause_};
  bool keysArrived_ = false;
  HeldControls held_{[this](const PhysicalKeyEvent& key) {
    keys_.handle(key);
    keysArrived_ = true;
  }};

  dots::PageDots dots_;
  // The play area's pixels, drawn by the window's own rule so that both show the same picture; the
  // canvas holds the picture's part of them, one canvas pixel to a pixel of the page.
  dots::PixelMap map_;
  std::vector<std::uint32_t> pixels_;
  dots::BlinkPhase phase_{};  // as last drawn; it stands still while the game is paused
  bool pageSaysPaused_ = false;
  PageSize placedFor_;
  bool wholeDue_ = false;
};

}  // namespace cavedart::platform::web
