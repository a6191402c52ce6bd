#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "frame_handling/frame_pace.hpp"
#include "frame_handling/next_wake.hpp"
#include "frame_handling/pc_host.hpp"
#include "hosts/window/beeper.hpp"
#include "hosts/window/input/gamepads.hpp"
#include "hosts/window/input/key_events.hpp"
#include "hosts/window/signal_and_input_watch.hpp"
#include "hosts/window/window_picture.hpp"
#include "keyboard/controls/held_controls.hpp"
#include "keyboard/pc_keyboard/input_queue.hpp"
#include "keyboard/physical_keys/physical_keyboard.hpp"
#include "platform/platform.hpp"
#include "process/redirected_input.hpp"
#include "process/redirected_output.hpp"
#include "screen_picture/page_dots.hpp"

namespace cavedart::platform::window {

struct WindowSettings {
  Nanoseconds frameTime = frameTimeAt(defaultFramesPerSecond);
  bool fullscreen = false;
  PlayerChoices choices;
};

// The standard streams; the host closes none of them.
struct StreamFiles {
  int input = 0;
  int output = 1;
  int error = 2;  // for what could not be written to standard output
};

// Brings up SDL for the window and gives it back last; SDL is left to install no signal handlers.
class SdlLibrary {
 public:
  SdlLibrary();
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

// The game's host in a window of its own: a VGA-class colour display drawn as the PC drew it, every
// physical key press, repeat and release turned into what a PC keyboard sends, and the standard
// streams, which are the console unless they are a file or a pipe. Closing the window ends
// the program at once with 0, and its waits throw HostEnded with 128 + the signal for the signals that
// end it. The window and the audio device are given back when it goes. The game pauses when the window
// loses the focus or is minimised; while it is paused the title says so and the picture stands still.
class WindowHost final : public PcHost {
 public:
  // Throws WindowUnavailable. The font must outlive the host.
  WindowHost(const dots::Font& font, WindowSettings settings, StreamFiles files = {});
  // What went to standard output as the console is written there once more, once the window has
  // gone, if it is a terminal.
  ~WindowHost() override = default;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void poll(KeyboardSink& sink) override;
  void pollAtSample(KeyboardSink& sink) override;
  void waitForInput() override;

  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  // Throws StandardInputFailed when the input fails other than at its end.
  std::optional<std::uint8_t> readInputByte() override;
  void writeOutputByte(std::uint8_t byte) override;

 private:
  // Shows what changed, then waits for the window's events until `until` (or the next change of the
  // blink, the end of a beep or a held control's repeat) and handles them; true when a key event came.
  bool serveWindow(std::optional<Nanoseconds> until);
  bool handle(const SDL_Event& event);
  void presentIfChanged();
  void actOnSignals() const;

  StreamFiles files_;
  WindowSettings settings_;
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
  Nanoseconds start_ = steadyNow();
  Nanoseconds served_ = start_;  // when the window was last shown and its events handled
  FramePace pace_;

  PhysicalKeyboard keyboard_{pause_};
  KeyEvents keyEvents_;
  // The gamepads' controls, and whether they sent keys since the window was last served
  HeldControls held_;
  bool controlKeysSent_ = false;

  dots::BlinkPhase phase_;
  bool titleSaysPaused_ = false;
  // Writes what is left of standard output, and the console's text, when it goes, which is after the
  // window and SDL, as they are declared after it.
  struct StreamsEnd {
    RedirectedOutput& output;
    const ConsoleText& console;
    int outputFd;
    ~StreamsEnd();
  };
  RedirectedOutput output_{files_.output, files_.error};
  StreamsEnd streamsEnd_{output_, shown_.console(), files_.output};
  dots::PageDots pageDots_;

  RedirectedInput input_{files_.input};

  // SDL before what uses it, so that it goes after them; the watcher of outside events, which pushes
  // SDL events, goes first.
  SdlLibrary sdl_;
  std::uint32_t wakeEvent_;
  WindowPicture picture_;
  Beeper beeper_;
  Gamepads gamepads_{held_};
  OutsideEvents outside_;
};

}  // namespace cavedart::platform::window
