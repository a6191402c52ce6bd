#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frame_handling/frame_pace.hpp"
#include "frame_handling/pc_host.hpp"
#include "hosts/terminal/keys/key_decoder.hpp"
#include "hosts/terminal/keys/suspend_key.hpp"
#include "hosts/terminal/present/presenter.hpp"
#include "hosts/terminal/present/terminal_traits.hpp"
#include "hosts/terminal/present/terminal_writer.hpp"
#include "hosts/terminal/signal_emergency.hpp"
#include "hosts/terminal/signal_flags.hpp"
#include "hosts/terminal/terminal_host_undo.hpp"
#include "keyboard/pc_keyboard/input_queue.hpp"
#include "platform/platform.hpp"
#include "process/redirected_input.hpp"
#include "process/redirected_output.hpp"

namespace cavedart::platform::terminal {

// The terminal could not be taken: it is no terminal, or it refused the settings.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file descriptors the host runs on; it closes none of them.
struct HostFiles {
  int terminal = -1;  // what the game is drawn on and its keys read from
  int input = 0;      // standard input
  int output = 1;     // standard output
  int error = 2;      // standard error, for what could not be written to standard output
};

struct HostSettings {
  Nanoseconds frameTime = frameTimeAt(defaultFramesPerSecond);
  TerminalTraits traits;
  Nanoseconds queryTimeout = std::chrono::milliseconds(300);  // for terminals that answer no query
  std::optional<int> cellColumns;  // terminal columns a cell takes; none: as many as fit
  PlayerChoices choices;
};

// The game's host on a terminal: a VGA-class colour display presented on it, its keys turned into what
// a PC keyboard sends, and the standard streams, which are the console when they are that terminal.
// While it lives it has the terminal in raw mode on the alternate screen; it gives everything back when
// it goes, also when the program unwinds through HostEnded, which its waits throw when the terminal
// goes away (129) or a signal tells the program to stop (128 + the signal). Ctrl-Z and SIGTSTP
// suspend it: the terminal is given back while it is stopped, and taken and drawn afresh after. While
// the game is paused it says so under the picture, or where there is no row to spare in the terminal's
// title, and a focus loss the terminal reports pauses it.
class TerminalHost final : public PcHost {
 public:
  // Throws TerminalUnavailable, after giving back whatever it had already taken.
  TerminalHost(HostFiles files, HostSettings settings);
  // The user's screen comes back, with what the program wrote to it as standard output.
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  bool releasesReported() const { return protocolFlags_.has_value(); }

  void poll(KeyboardSink& sink) override;
  void pollAtSample(KeyboardSink& sink) override;
  void waitForInput() override;

  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  // Throws StandardInputFailed when the input fails other than at its end.
  std::optional<std::uint8_t> readInputByte() override;
  void writeOutputByte(std::uint8_t byte) override;

  // CSI > FLAGS u: everything reported as escape codes, with event types and the text of each key.
  static constexpr int keyboardFlags = 1 | 2 | 8 | 16;

 private:
  void takeTerminal();
  void giveBackTerminal() { modeUndo_.undoAll(); }
  void setNonBlocking();
  void queryKeyboardProtocol();
  void enableKeyboardProtocol();
  void armEmergency();

  // One wake-up: blocks until `until` (none: for ever) or the decoder's next deadline, a signal,
  // input on `extraFd`, or, when `keysAtOnce`, input from the terminal; then reads the clock once,
  // acts on the signals and feeds what the terminal sent. Returns whether `extraFd` is readable.
  bool wake(std::optional<Nanoseconds> until, bool keysAtOnce, int extraFd = -1);
  void readTerminal();
  void actOnSignals();
  void suspend();
  void refreshSize();
  // A new size is drawn at most once a frame time, however often it changes: the repaint it costs
  // waits until a frame time has passed since the last one.
  void noteSizeChange() {
    sizeChanged_ = true;
    signals_->holdSizeChanges();
  }
  Nanoseconds sizeRepaintDue() const { return lastSizeRepaint_ + settings_.frameTime; }
  bool tooSmall() const;
  void presentIfChanged();
  // The line under the picture or the title that says the game is paused, as it now is.
  void presentPause();
  // For the start: waits until the terminal has taken the bytes, serving the signals meanwhile.
  void sendAndWait(std::string_view bytes);
  // The key decoder counts in whole milliseconds.
  std::int64_t now_ms() const { return std::chrono::duration_cast<std::chrono::milliseconds>(now_).count(); }

  HostFiles files_;
  HostSettings settings_;
  termios saved_{};
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
  bool taken_ = false;
  std::optional<int> protocolFlags_;

  SuspendKey suspendKey_;
  KeyDecoder decoder_;
  Presenter presenter_;
  TerminalWriter writer_;
  TerminalSize size_{80, 24};
  bool sizeChanged_ = false;
  bool titlePushed_ = false;  // the terminal's title is ours, the user's kept on its stack
  Nanoseconds lastSizeRepaint_ = Nanoseconds::min() / 2;
  Nanoseconds now_{};  // when the host last woke
  FramePace pace_;
  std::optional<int> savedFileFlags_;

  std::string out_;

  std::optional<SignalFlags> signals_;
  std::optional<EmergencyRestore> emergency_;
  RedirectedInput input_{files_.input};
  RedirectedOutput output_{files_.output, files_.error};

  // Last, so that a constructor that throws gives back first, while everything else still lives.
  UndoStack modeUndo_;  // what takeTerminal did
  UndoStack undo_;      // what the constructor did
};

}  // namespace cavedart::platform::terminal
