/*
 * Runs the game on a terminal: bytes read from it go through the decoder into the queue, and
 * frames, console text and beeps are merged into one write. Blocking calls share waitOnTerminal,
 * which also serves signals and the decoder's deadline, so the screen and job control keep working
 * while the game waits. Drawing is deferred: show() and writeOutputByte() mark a change, and
 * presentIfChanged() draws it at the next wait. What is done to the terminal is paired with an
 * undo step, used alike for a stop, a failed start and the end.
 */
#include "platform/terminal/terminal_host.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/host_ended.hpp"
#include "platform/terminal/glyph_output.hpp"
#include "platform/terminal/input_drain.hpp"
#include "platform/terminal/presentation_sequences.hpp"
#include "platform/terminal/tty.hpp"
#include "platform/terminal/width_probe.hpp"

namespace cavedart::platform::terminal {
namespace {

constexpr int terminalGoneStatus = 128 + SIGHUP;
constexpr std::uint8_t escapeMake = 0x01;
// Asks for the keyboard flags and then for the device attributes. Terminals commonly answer the
// second, so its reply ends the wait even where the first is ignored.
constexpr std::string_view keyboardQuery = "\x1b[?u\x1b[c";
constexpr std::string_view keyboardPop = "\x1b[<u";
// What a terminal that has answered before takes at the most to answer again
constexpr std::int64_t drainTimeout_ms = 100;

// The monotonic clock keeps deadlines steady when the wall clock is set.
std::int64_t now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

[[noreturn]] void terminalGone() {
  throw HostEnded{terminalGoneStatus};
}

bool failed(short events) {
  return (events & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

// The settings are saved before anything changes them, as both raw mode and the restore start from
// them. The undo steps must run last first: giving back the terminal disarms emergency_, which
// therefore has to be alive still.
TerminalHost::TerminalHost(HostFiles files, HostSettings settings)
    : files_(files),
      settings_(settings),
      decoder_(queue_),
      presenter_(settings.traits, settings.cellColumns) {
  if (tcgetattr(files_.terminal, &saved_) != 0) throw TerminalUnavailable("it is not a terminal");
  inputIsConsole_ = isSameTerminal(files_.input, files_.terminal);
  outputIsConsole_ = isSameTerminal(files_.output, files_.terminal);
  signals_.emplace();
  undo_.push([this] { signals_.reset(); });
  emergency_.emplace();
  undo_.push([this] { emergency_.reset(); });
  undo_.push([this] { giveBackTerminal(); });
  takeTerminal();
  queryKeyboardProtocol();
}

// The undo comes before the text, which would otherwise land on the alternate screen and vanish
// with it. Redirected output was written as it came and is not repeated.
TerminalHost::~TerminalHost() {
  undo_.undoAll();
  if (!outputIsConsole_ || console_.empty()) return;
  // What went to standard output stays on the user's screen.
  GlyphTable glyphs(settings_.traits.utf8, 1);
  std::string text;
  for (char c : console_.written()) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\r' || byte == '\n') {
      // Line ends pass through and the bell is dropped, so old beeps do not ring again.
      text += c;
    } else if (byte != '\a') {
      text += glyphs.glyphOf(byte);
    }
  }
  writeAll(files_.output, text);
}

// Runs at the start and again after a stop. The leave sequence is registered before the enter
// sequence is written, so a write that fails halfway is undone too. On the first call
// protocolFlags_ is still empty; after a stop it switches the protocol on again.
void TerminalHost::takeTerminal() {
  termios raw = rawModeOf(saved_);
  if (tcsetattr(files_.terminal, TCSANOW, &raw) != 0) throw TerminalUnavailable("it refused raw mode");
  modeUndo_.push([this] { tcsetattr(files_.terminal, TCSANOW, &saved_); });
  modeUndo_.push([this] { writeAll(files_.terminal, presentationLeave); });
  if (!writeAll(files_.terminal, presentationEnter)) throw TerminalUnavailable("it takes no output");
  if (protocolFlags_) enableKeyboardProtocol();
  armEmergency();
  taken_ = true;
  modeUndo_.push([this] { taken_ = false; });
  refreshSize();
}

void TerminalHost::queryKeyboardProtocol() {
  // The same round trip tells how wide the terminal draws the glyphs of ambiguous width
  decoder_.awaitCursorReport(settings_.traits.utf8);
  writeToTerminal((settings_.traits.utf8 ? std::string(ambiguousWidthProbe) : std::string()) +
                  std::string(keyboardQuery));
  std::int64_t until_ms = now_ms() + settings_.query_timeout_ms;
  while (!decoder_.deviceAttributesSeen() && now_ms() < until_ms) {
    pollfd terminal{files_.terminal, POLLIN, 0};
    int ready = ::poll(&terminal, 1, static_cast<int>(std::max<std::int64_t>(0, until_ms - now_ms())));
    // A terminal that hung up may still have bytes to read, so those are taken first.
    if (ready > 0 && failed(terminal.revents) && (terminal.revents & POLLIN) == 0) terminalGone();
    if (ready > 0) readTerminal();
  }
  decoder_.awaitCursorReport(false);
  if (std::optional<CursorPosition> position = decoder_.cursorReport();
      position && drawsAmbiguousWide(*position)) {
    settings_.traits.ambiguousWide = true;
    presenter_ = Presenter(settings_.traits, settings_.cellColumns);
  }
  // With no flags reported, the protocol stays off and releasesReported() is false.
  if (!decoder_.keyboardProtocolFlags()) return;
  protocolFlags_ = keyboardFlags;
  decoder_.setReleaseReporting(true);
  enableKeyboardProtocol();
  // Armed a second time because the restore string must now include the pop.
  armEmergency();
}

void TerminalHost::enableKeyboardProtocol() {
  modeUndo_.push([this] {
    if (writeAll(files_.terminal, keyboardPop)) drainUntilAnswered(files_.terminal, drainTimeout_ms);
  });
  // keyboardFlags is 1 + 2 + 8 + 16 = 27, so this sends CSI >27u.
  writeToTerminal("\x1b[>" + std::to_string(*protocolFlags_) + "u");
}

void TerminalHost::armEmergency() {
  // The keyboard flags belong to the alternate screen: pop them before leaving it.
  std::string restore = protocolFlags_ ? std::string(keyboardPop) : std::string();
  restore += presentationLeave;
  emergency_->arm(files_.terminal, saved_, restore);
  modeUndo_.push([this] { emergency_->disarm(); });
}

// Draws nothing itself. The kept frame is pointed at the host's own cells, since it is drawn again
// later, after a resize for example.
void TerminalHost::show(const DisplayFrame& frame) {
  cells_.assign(frame.cells.begin(), frame.cells.end());
  frame_ = frame;
  frame_.cells = cells_;
  shownOnce_ = true;
  changed_ = true;
}

// A zero timeout keeps this from blocking. Scan bytes stay queued for pollAtSample.
void TerminalHost::poll(KeyboardSink& sink) {
  pollfd fds[2] = {{files_.terminal, POLLIN, 0}, {signals_->readFd(), POLLIN, 0}};
  if (::poll(fds, 2, 0) > 0) {
    if (fds[1].revents != 0) actOnSignals();
    if (fds[0].revents != 0) readTerminal();
  }
  decoder_.advanceTo(now_ms());
  queue_.deliverStrokes(sink);
}

// Paces the game from the previous sample's actual time: with 55 ms frames, a sample at 1000 makes
// the next due at 1055, and if that one comes at 1070 the next is due at 1125, with no catching
// up.
void TerminalHost::pollAtSample(KeyboardSink& sink) {
  std::int64_t due_ms = lastSample_ms_ + settings_.frame_ms;
  for (;;) {
    presentIfChanged();
    // Too small to be seen: the game waits, unless Escape asks to end it.
    if (tooSmall() && !queue_.holdsScanByte(escapeMake)) {
      waitOnTerminal(std::nullopt);
      continue;
    }
    if (now_ms() >= due_ms) break;
    waitOnTerminal(due_ms);
  }
  lastSample_ms_ = now_ms();
  decoder_.advanceTo(lastSample_ms_);
  queue_.deliverAtSample(sink);
}

void TerminalHost::waitForInput() {
  for (;;) {
    presentIfChanged();
    // A signal may have changed the size, so the loop draws again before waiting on. A timeout
    // returns, as the decoder's deadline may have produced a key.
    if (waitOnTerminal(std::nullopt) != Waited::signal) return;
  }
}

std::optional<std::uint8_t> TerminalHost::readInputByte() {
  while (inputNext_ == inputBuffer_.size()) {
    pollfd input{files_.input, POLLIN, 0};
    if (::poll(&input, 1, 0) == 0) {
      // It would wait: meanwhile the screen is shown, and the terminal and the signals are served.
      presentIfChanged();
      waitOnTerminal(std::nullopt, files_.input);
      continue;
    }
    inputBuffer_.resize(4096);
    ssize_t count = read(files_.input, inputBuffer_.data(), inputBuffer_.size());
    // Shrinking to what was read leaves the buffer empty after an interrupted read, and the loop
    // tries again.
    inputBuffer_.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    inputNext_ = 0;
    // An input that fails has ended as surely as one at its end.
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) return std::nullopt;
  }
  return inputBuffer_[inputNext_++];
}

void TerminalHost::writeOutputByte(std::uint8_t byte) {
  if (!outputIsConsole_) {
    char c = static_cast<char>(byte);
    // A closed pipe or a full disk loses the text; the program goes on.
    writeAll(files_.output, std::string_view(&c, 1));
    return;
  }
  // Kept as console text, to be laid over the frame when it is next drawn.
  console_.write(byte, frame_.cursor.row, frame_.cursor.column);
  if (byte == '\a') beepPending_ = true;
  changed_ = true;
}

TerminalHost::Waited TerminalHost::waitOnTerminal(std::optional<std::int64_t> until_ms, int extraFd) {
  std::optional<std::int64_t> deadline_ms = decoder_.deadline_ms();
  // The nearer deadline wins: a sample due in 40 ms and a decoder deadline in 25 ms give a wait of
  // 25. With neither, -1 blocks until something arrives.
  if (until_ms && (!deadline_ms || *until_ms < *deadline_ms)) deadline_ms = until_ms;
  int timeout_ms = -1;
  if (deadline_ms) timeout_ms = static_cast<int>(std::max<std::int64_t>(0, *deadline_ms - now_ms()));
  pollfd fds[3] = {{files_.terminal, POLLIN, 0}, {signals_->readFd(), POLLIN, 0}, {extraFd, POLLIN, 0}};
  int ready = ::poll(fds, extraFd >= 0 ? 3 : 2, timeout_ms);
  // The interrupting signal's byte is still on the pipe, where the next wait finds it.
  if (ready < 0) return errno == EINTR ? Waited::signal : Waited::timeout;
  Waited waited = Waited::timeout;
  if (fds[1].revents != 0) {
    actOnSignals();
    waited = Waited::signal;
  }
  if (fds[0].revents != 0) {
    readTerminal();
    // Input outranks a signal served in the same round, so waitForInput() returns.
    waited = Waited::input;
  }
  if (extraFd >= 0 && fds[2].revents != 0) waited = Waited::input;
  decoder_.advanceTo(now_ms());
  return waited;
}

void TerminalHost::readTerminal() {
  std::uint8_t bytes[4096];
  ssize_t count = read(files_.terminal, bytes, sizeof bytes);
  if (count == 0) terminalGone();
  if (count < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    terminalGone();
  }
  decoder_.feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)), now_ms());
}

void TerminalHost::actOnSignals() {
  for (int signal : signals_->take()) {
    switch (signal) {
      case SIGWINCH:
        refreshSize();
        break;
      case SIGTSTP:
        giveBackTerminal();
        // SIGSTOP cannot be caught, so the process stops here. Once continued, SIGCONT arrives
        // through the pipe and finds taken_ false, which takes the terminal anew.
        kill(getpid(), SIGSTOP);
        break;
      case SIGCONT:
        // Back from a stop, ours or another's: the terminal may have been set to anything meanwhile.
        if (taken_) {
          termios raw = rawModeOf(saved_);
          tcsetattr(files_.terminal, TCSANOW, &raw);
          refreshSize();
        } else {
          takeTerminal();
        }
        break;
      default:
        // SIGTERM, 15, ends with status 143.
        throw HostEnded{128 + signal};
    }
  }
}

void TerminalHost::refreshSize() {
  // If the size cannot be read, the last known one stays; the redraw is forced either way.
  if (std::optional<WindowSize> size = windowSizeOf(files_.terminal)) size_ = {size->columns, size->rows};
  presenter_.invalidate();
  changed_ = true;
}

bool TerminalHost::tooSmall() const {
  return shownOnce_ && !Presenter::fits(frame_.columns, frame_.rows, size_, settings_.cellColumns);
}

void TerminalHost::presentIfChanged() {
  // Given back for a stop: nothing is drawn until the terminal is taken again.
  if (!taken_ || (!changed_ && !beepPending_)) return;
  out_.clear();
  if (shownOnce_ && changed_) {
    // A copy, so that the overlay never gets into the kept frame.
    DisplayFrame frame = frame_;
    if (!console_.empty()) {
      overlaid_ = console_.overlay(cells_, frame_.columns, frame_.rows);
      frame.cells = overlaid_;
    }
    presenter_.present(frame, size_, out_);
  }
  if (beepPending_) out_ += '\a';
  changed_ = false;
  beepPending_ = false;
  writeToTerminal(out_);
}

// Throws on failure, so the undo steps call writeAll directly instead: they also run from the
// destructor.
void TerminalHost::writeToTerminal(std::string_view bytes) {
  if (!bytes.empty() && !writeAll(files_.terminal, bytes)) terminalGone();
}

}  // namespace cavedart::platform::terminal
