#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/x_display.hpp"
#include "tests/support/pseudo_terminal.hpp"

namespace cavedart::e2e {

using std::chrono::milliseconds;

// Long enough for a sanitizer build on a loaded machine; only a broken program waits this long.
inline constexpr milliseconds windowDeadline{20000};

struct Pixel {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// A picture of a window, read back from the X server.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // row by row
  Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct WindowLaunch {
  std::vector<std::string> arguments;
  // Standard input: /dev/null as a desktop launcher gives it, a pipe the test holds open, or one that
  // cannot be read (the end of a pipe that is written).
  enum class Input { nullDevice, pipe, unreadable } input = Input::nullDevice;
  std::optional<std::string> outputFile;  // otherwise /dev/null, or a terminal:
  bool outputTerminal = false;            // a pseudo-terminal whose screen the test reads
  bool withDisplay = true;                // DISPLAY set to the virtual display
  std::vector<std::string> environment;   // NAME=VALUE pairs, in place of the harness's own of that name
  std::vector<int> ignoredSignals;        // ignored from the start, as nohup starts a program
};

// The game started with no terminal (a session of its own) on a virtual display, as a desktop
// launcher starts it; its window found, focused and read back with the X tools.
class WindowGame {
 public:
  WindowGame(const VirtualDisplay& display, const WindowLaunch& launch);
  ~WindowGame();
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  // Waits for the window to show and gives it the focus; false when none came.
  bool findWindow();
  // Waits for a window of this title, whichever process made it (a message box's is a child's).
  bool findWindowTitled(const std::string& title);
  std::optional<Screenshot> screenshot() const;
  // Waits until a screenshot meets the condition (or the program ends, or the deadline).
  std::optional<Screenshot> waitForPicture(const std::function<bool(const Screenshot&)>& condition,
                                           milliseconds deadline = windowDeadline);

  // xdotool's key commands, run to their end: "keydown Up sleep 1 keyup Up", "key ctrl+c".
  void keys(const std::vector<std::string>& commands);
  // The class of WM_CLASS, by which a desktop finds the window's launcher and its icon.
  std::string windowClass() const;
  // The window's _NET_WM_ICON as X gives it: width, height, then a pixel a number (0xAARRGGBB).
  std::vector<unsigned long> windowIcon() const;
  // As the window manager's close button asks it.
  void closeWindow();
  // As a person drags the window's edge, waiting until the X server has done it; the window goes to
  // the screen's top left, so that all of it can be read back.
  void resize(int width, int height);
  // The keyboard's focus goes away from every window, and comes back to the game's.
  void takeFocusAway();
  void giveFocusBack();
  // The window's title (_NET_WM_NAME).
  std::string windowTitle() const;
  void closeInput();
  void sendSignal(int signal);
  // Sends the signal again and again, `spacing` apart, until the program has ended.
  void sendSignalUntilEnded(int signal, std::chrono::microseconds spacing);

  // The exit status as a shell reports it (128 + a signal), once it has ended.
  std::optional<int> waitForExit(milliseconds deadline = windowDeadline);
  bool running();
  pid_t pid() const { return pid_; }
  std::string errorOutput() const;
  // What the program wrote on the terminal of its standard output.
  std::string terminalOutput() const;

 private:
  const VirtualDisplay& display_;
  pid_t pid_ = -1;
  std::string window_;
  int inputWrite_ = -1;
  std::optional<tests::PseudoTerminal> outputTerminal_;
  std::string errorPath_;
  std::string home_;  // the program's HOME, made for it and removed after it
  std::optional<int> exit_;
};

}  // namespace cavedart::e2e
