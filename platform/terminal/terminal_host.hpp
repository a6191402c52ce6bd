#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_text.hpp"
#include "platform/pc_keyboard/input_queue.hpp"
#include "platform/platform.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/presenter.hpp"
#include "platform/terminal/signal_emergency.hpp"
#include "platform/terminal/signal_pipe.hpp"
#include "platform/terminal/terminal_host_undo.hpp"
#include "platform/terminal/terminal_traits.hpp"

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
};

struct HostSettings {
  int frame_ms = 55;
  TerminalTraits traits;
  int query_timeout_ms = 300;      // for terminals that answer no query
  std::optional<int> cellColumns;  // terminal columns a cell takes; none: as many as fit
};

// The game's host on a terminal: a VGA-class colour display presented on it, its keys turned into what
// a PC keyboard sends, and the standard streams, which are the console when they are that terminal.
// While it lives it has the terminal in raw mode on the alternate screen; it gives everything back when
// it goes, also when the program unwinds through HostEnded, which its waits throw when the terminal
// goes away (129) or a signal tells the program to stop (128 + the signal).
class TerminalHost final : public Display, public KeyboardDevice, public StandardStreams {
 public:
  // Throws TerminalUnavailable, after giving back whatever it had already taken.
  TerminalHost(HostFiles files, HostSettings settings);
  // The user's screen comes back, with what the program wrote to it as standard output.
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  Platform platform(FaultTraps& traps) { return Platform{*this, *this, *this, traps}; }
  bool releasesReported() const { return protocolFlags_.has_value(); }

  DisplayClass displayClass() const override { return DisplayClass::vga; }
  // 80 x 25 colour text, page 0, the cursor at the top left.
  DisplayStartState startState() const override { return DisplayStartState{}; }
  void show(const DisplayFrame& frame) override;
  void beep() override { beepPending_ = true; }

  // The release of the Enter that started the program.
  std::uint8_t startScanByte() const override { return 0x9C; }
  void poll(KeyboardSink& sink) override;
  void pollAtSample(KeyboardSink& sink) override;
  void waitForInput() override;

  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  std::optional<std::uint8_t> readInputByte() override;
  void writeOutputByte(std::uint8_t byte) override;

  // CSI > FLAGS u: everything reported as escape codes, with event types and the text of each key.
  static constexpr int keyboardFlags = 1 | 2 | 8 | 16;

 private:
  enum class Waited { input, signal, timeout };

  void takeTerminal();
  void giveBackTerminal() { modeUndo_.undoAll(); }
  void queryKeyboardProtocol();
  void enableKeyboardProtocol();
  void armEmergency();

  // Blocks until the terminal has input, a signal came or `until_ms` (or the decoder's deadline)
  // passed; reads and feeds what came, and acts on the signals.
  Waited waitOnTerminal(std::optional<std::int64_t> until_ms, int extraFd = -1);
  void readTerminal();
  void actOnSignals();
  void refreshSize();
  bool tooSmall() const;
  void presentIfChanged();
  void writeToTerminal(std::string_view bytes);

  HostFiles files_;
  HostSettings settings_;
  termios saved_{};
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
  bool taken_ = false;
  std::optional<int> protocolFlags_;

  InputQueue queue_;
  KeyDecoder decoder_;
  Presenter presenter_;
  TerminalSize size_{80, 24};
  std::int64_t lastSample_ms_ = 0;

  std::vector<Cell> cells_;
  DisplayFrame frame_;
  bool shownOnce_ = false;
  bool changed_ = false;
  bool beepPending_ = false;  // the beeps of one frame ring once, however many there were
  ConsoleText console_;
  std::vector<Cell> overlaid_;
  std::string out_;

  std::optional<SignalPipe> signals_;
  std::optional<EmergencyRestore> emergency_;
  std::vector<std::uint8_t> inputBuffer_;
  std::size_t inputNext_ = 0;

  // Last, so that a constructor that throws gives back first, while everything else still lives.
  UndoStack modeUndo_;  // what takeTerminal did
  UndoStack undo_;      // what the constructor did
};

}  // namespace cavedart::platform::terminal
