#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/control_sequences.hpp"
#include "tests/e2e/key_bytes.hpp"
#include "tests/support/pseudo_terminal.hpp"

struct VTerm;
struct VTermScreen;

namespace cavedart::e2e {

using std::chrono::milliseconds;

// Long enough for a sanitizer build on a loaded machine; only a broken program waits this long.
inline constexpr milliseconds generousDeadline{15000};

struct TerminalSize {
  int columns = 80;
  int rows = 43;
};

struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  // NAME=VALUE pairs beyond the few the harness always sets (PATH, a HOME of the run's own and the
  // sanitizer options).
  std::vector<std::string> environment{"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"};
  TerminalSize size;
  KeyboardProtocol protocol = KeyboardProtocol::releases;
  std::optional<std::string> standardInputFile;   // otherwise the terminal
  std::optional<std::string> standardOutputFile;  // otherwise the terminal
  bool errorToTerminal = false;                   // standard error the terminal too, not a file
  // Answers the start-up width probe (one glyph of ambiguous width, then CSI 6 n) as a terminal that
  // draws such glyphs two columns wide would; libvterm itself draws them one column wide.
  bool drawsAmbiguousWide = false;
};

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour as the terminal decoded it: an index of its palette, an RGB value, or its default.
struct TerminalColour {
  enum class Kind { defaultColour, indexed, rgb } kind = Kind::defaultColour;
  int index = 0;
  Rgb rgb;  // the colour shown, for every kind
};

struct TerminalCell {
  char32_t glyph = U' ';
  int width = 1;
  TerminalColour foreground;
  TerminalColour background;
  bool bold = false;
};

// As a shell reports it: the exit code, or 128 + the signal that ended the process.
struct ProgramExit {
  int shellStatus = 0;
};

// Runs a program on a pseudo-terminal with libvterm as the terminal: answers its keyboard query as a
// terminal with or without key releases, types keys as such a terminal would and decodes its screen.
class PtyTerminal : tests::PseudoTerminal {
 public:
  explicit PtyTerminal(const Launch& launch);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Reads the program's output until the condition holds, the program has ended or the deadline
  // passes; true when the condition holds.
  bool waitFor(const std::function<bool()>& condition, milliseconds deadline = generousDeadline);
  // Reads the program's output for the given time: for checks that something does not happen.
  void readFor(milliseconds duration);
  // Reads the program's output until none has come for `quiet`, or the deadline passes; true when
  // it went quiet. A page that is seen may still have bytes on their way, as its beep comes last.
  bool waitForQuiet(milliseconds quiet, milliseconds deadline = generousDeadline);

  void send(const std::string& bytes);
  // Sends the bytes as fast as the program reads them, reading what it writes meanwhile, so that a
  // flood of them cannot wait on a full terminal; stops when the program ends.
  void sendReading(const std::string& bytes);
  void press(KeyPress key);
  void release(KeyPress key);
  void tap(KeyPress key);
  void type(const std::string& letters);
  // Holds the key as the terminal's auto-repeat does, until the condition holds; then lets it go.
  bool holdUntil(KeyPress key, const std::function<bool()>& condition,
                 milliseconds deadline = generousDeadline);

  // Sends the bytes as soon as the program pops its keyboard flags, before the terminal answers
  // anything sent after the pop: a key released just as the program ends.
  void sendOnKeyboardPop(std::string bytes) { sendOnPop_ = std::move(bytes); }
  // What the program left unread on the terminal when it ended, which the shell would read.
  const std::string& inputLeftOver() const { return inputLeftOver_; }

  void resize(TerminalSize size);
  void sendSignal(int signal);
  // Sends the signal again and again, `spacing` apart, until the program has ended: one of them comes
  // at every moment of its end.
  void sendSignalUntilEnded(int signal, std::chrono::microseconds spacing);
  // The terminal goes away: the program's side is hung up.
  void closeTerminal();

  // Waits for the program to end and reads the last of its output.
  std::optional<ProgramExit> waitForExit(milliseconds deadline = generousDeadline);
  bool running() const { return !exit_.has_value(); }
  // The most resident memory the running program has had (since its exec); none once it has ended.
  std::optional<long> peakMemory_kb() const;
  pid_t pid() const { return pid_; }

  TerminalSize size() const { return size_; }
  // Rows and columns counted from 1.
  TerminalCell cell(int row, int column) const;
  std::string rowText(int row) const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorRow() const;
  int cursorColumn() const;
  bool alternateScreen() const { return alternateScreen_; }
  const ControlSequences& controls() const { return controls_; }
  const std::string& output() const { return output_; }

  // The terminal's settings before the program started, and as it left them.
  const termios& settingsBefore() const { return settingsBefore_; }
  const std::optional<termios>& settingsAfter() const { return settingsAfter_; }
  // What the program wrote to standard error.
  std::string errorOutput() const;

  // libvterm's callbacks
  void setAlternateScreen(bool on) { alternateScreen_ = on; }
  void setCursorVisible(bool on) { cursorVisible_ = on; }

 private:
  void pump(milliseconds timeout);
  void takeOutput(const char* bytes, std::size_t length);
  void reap();
  void readLeftOverInput();
  void drainAfterExit();

  KeyboardProtocol protocol_;
  bool drawsAmbiguousWide_;
  TerminalSize size_;
  int processFd_ = -1;
  pid_t pid_ = -1;
  std::string errorPath_;
  std::string home_;  // the program's HOME, made for it and removed after it
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  ControlSequences controls_;
  std::string output_;
  bool alternateScreen_ = false;
  bool cursorVisible_ = true;
  std::optional<termios> settingsAfter_;
  std::optional<ProgramExit> exit_;
  std::string sendOnPop_;
  std::string inputLeftOver_;
};

std::string utf8(char32_t glyph);

}  // namespace cavedart::e2e
