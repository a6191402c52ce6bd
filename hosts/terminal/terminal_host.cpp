#include "hosts/terminal/terminal_host.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

#include "frame_handling/next_wake.hpp"
#include "hosts/terminal/input_drain.hpp"
#include "hosts/terminal/keys/width_probe.hpp"
#include "hosts/terminal/present/glyph_output.hpp"
#include "hosts/terminal/present/presentation_sequences.hpp"
#include "hosts/terminal/tty.hpp"
#include "platform/host_ended.hpp"
#include "process/console_echo.hpp"
#include "process/write_all.hpp"

namespace cavedart::platform::terminal {
namespace {

constexpr int terminalGoneStatus = 128 + SIGHUP;
constexpr std::uint8_t escapeMake = 0x01;
constexpr std::string_view keyboardQuery = "\x1b[?u\x1b[c";
constexpr std::string_view keyboardPop = "\x1b[<u";
// The title stack: the user's title kept, ours set, the user's back
constexpr std::string_view titlePush = "\x1b[22;2t";
constexpr std::string_view titlePop = "\x1b[23;2t";
// What a terminal that has answered before takes at the most to answer again
constexpr std::chrono::milliseconds drainTimeout{100};
// A flood of keys is read at most this many pieces a wake-up, so that frames keep their pace.
constexpr std::size_t terminalPiece = 4096;
constexpr int terminalPiecesPerWake = 16;
// A terminal that takes none of the last words in this time has stopped reading.
constexpr std::chrono::milliseconds leavingPatience{300};

[[noreturn]] void terminalGone() {
  throw HostEnded{terminalGoneStatus};
}

}  // namespace

TerminalHost::TerminalHost(HostFiles files, HostSettings settings)
    : PcHost(settings.choices),
      files_(files),
      settings_(settings),
      suspendKey_(pause_),
      decoder_(suspendKey_),
      presenter_(settings.traits, settings.cellColumns),
      writer_(files.terminal),
      now_(steadyNow()),
      pace_(settings.frameTime, now_) {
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

TerminalHost::~TerminalHost() {
  output_.flush();
  undo_.undoAll();
  output_.finish();
  if (!outputIsConsole_ || writer_.stalled()) return;
  GlyphTable glyphs(settings_.traits.utf8, 1);
  echoConsole(files_.output, shown_.console(),
              [&](std::uint8_t code, std::string& out) { out += glyphs.glyphOf(code); });
}

void TerminalHost::takeTerminal() {
  // Armed before anything changes, so that a crash at any step puts back what the steps before did.
  armEmergency();
  modeUndo_.push([this] { emergency_->disarm(); });
  setNonBlocking();
  termios raw = rawModeOf(saved_);
  if (tcsetattr(files_.terminal, TCSANOW, &raw) != 0) throw TerminalUnavailable("it refused raw mode");
  modeUndo_.push([this] { tcsetattr(files_.terminal, TCSANOW, &saved_); });
  modeUndo_.push([this] { writer_.finish(presentationLeave, leavingPatience); });
  modeUndo_.push([this] {
    if (std::exchange(titlePushed_, false)) writer_.finish(titlePop, leavingPatience);
  });
  if (!writer_.send(presentationEnter)) throw TerminalUnavailable("it takes no output");
  sendAndWait({});
  if (protocolFlags_) enableKeyboardProtocol();
  taken_ = true;
  modeUndo_.push([this] { taken_ = false; });
  refreshSize();
}

void TerminalHost::setNonBlocking() {
  // The host's own descriptor of the terminal: a shell that shares the terminal keeps its settings.
  int flags = fcntl(files_.terminal, F_GETFL);
  if (flags < 0 || fcntl(files_.terminal, F_SETFL, flags | O_NONBLOCK) != 0)
    throw TerminalUnavailable("it cannot be written without waiting");
  modeUndo_.push([this, flags] { fcntl(files_.terminal, F_SETFL, flags); });
}

void TerminalHost::queryKeyboardProtocol() {
  // The same round trip tells how wide the terminal draws the glyphs of ambiguous width
  decoder_.awaitCursorReport(settings_.traits.utf8);
  sendAndWait((settings_.traits.utf8 ? std::string(ambiguousWidthProbe) : std::string()) +
              std::string(keyboardQuery));
  const Nanoseconds until = now_ + settings_.queryTimeout;
  while (!decoder_.deviceAttributesSeen() && now_ < until) wake(until, true);
  decoder_.awaitCursorReport(false);
  if (std::optional<CursorPosition> position = decoder_.cursorReport();
      position && drawsAmbiguousWide(*position)) {
    settings_.traits.ambiguousWide = true;
    presenter_ = Presenter(settings_.traits, settings_.cellColumns);
  }
  if (!decoder_.keyboardProtocolFlags()) return;
  protocolFlags_ = keyboardFlags;
  decoder_.setReleaseReporting(true);
  enableKeyboardProtocol();
}

void TerminalHost::enableKeyboardProtocol() {
  armEmergency();
  modeUndo_.push([this] {
    writer_.finish(keyboardPop, leavingPatience);
    if (!writer_.stalled()) drainUntilAnswered(files_.terminal, drainTimeout);
  });
  sendAndWait("\x1b[>" + std::to_string(*protocolFlags_) + "u");
}

void TerminalHost::armEmergency() {
  // The keyboard flags belong to the alternate screen: pop them before leaving it.
  std::string restore = protocolFlags_ ? std::string(keyboardPop) : std::string();
  if (titlePushed_) restore += titlePop;
  restore += presentationLeave;
  emergency_->arm(files_.terminal, saved_, restore);
}

void TerminalHost::poll(KeyboardSink& sink) {
  // The terminal is read when the host wakes, so this costs no system call; but a program that only
  // polls (a replay working through a long step) is still shown, and hears the terminal and the
  // signals, once a frame.
  if (steadyNow() - now_ >= settings_.frameTime) {
    output_.flush();
    presentIfChanged();
    wake(now_, true);
  }
  queue_.deliverStrokes(sink);
}

void TerminalHost::pollAtSample(KeyboardSink& sink) {
  output_.flush();
  // With reported releases the order of the keys is all a sample needs, so the terminal is read once
  // a frame; inferred releases need the time each key came.
  bool keysAtOnce = !protocolFlags_;
  for (;;) {
    presentIfChanged();
    // Paused, or too small to be seen: the game waits, unless Escape asks to end a game too small.
    if (paused() || (tooSmall() && !queue_.pressedSinceSample(escapeMake))) {
      wake(std::nullopt, true);
      continue;
    }
    if (now_ >= pace_.due()) break;
    wake(pace_.due(), keysAtOnce);
  }
  if (!keysAtOnce) readTerminal();
  decoder_.advanceTo(now_ms());
  pace_.frameTaken(now_);
  queue_.deliverAtSample(sink);
}

void TerminalHost::waitForInput() {
  output_.flush();
  presentIfChanged();
  wake(std::nullopt, true);
}

std::optional<std::uint8_t> TerminalHost::readInputByte() {
  while (!input_.hasByte()) {
    output_.flush();
    presentIfChanged();
    // One wake-up for each piece, even of an input that is always ready (a file, /dev/zero): the
    // signals and the terminal are served while it is drained.
    if (!wake(std::nullopt, true, files_.input)) continue;
    if (input_.readPiece() == RedirectedInput::Piece::ended) {
      actOnSignals();  // one that came with the end still ends the program with its status
      return std::nullopt;
    }
  }
  return input_.take();
}

void TerminalHost::writeOutputByte(std::uint8_t byte) {
  if (!outputIsConsole_) {
    output_.put(byte);
    return;
  }
  writeConsole(byte);
}

bool TerminalHost::wake(std::optional<Nanoseconds> until, bool keysAtOnce, int extraFd) {
  const std::optional<std::int64_t> decoder_ms = decoder_.deadline_ms();
  NextWake next;
  next.notAfter(until);
  if (decoder_ms) next.notAfter(std::chrono::milliseconds(*decoder_ms));
  if (sizeChanged_ && taken_) next.notAfter(sizeRepaintDue());
  const std::optional<Nanoseconds> left = next.after(now_);
  timespec timeout{};
  if (left) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*left);
    timeout = {static_cast<time_t>(seconds.count()), static_cast<long>((*left - seconds).count())};
  }
  auto terminalEvents = static_cast<short>((keysAtOnce ? POLLIN : 0) | (writer_.idle() ? 0 : POLLOUT));
  pollfd fds[3] = {{signals_->wakeFd(), POLLIN, 0},
                   {terminalEvents != 0 ? files_.terminal : -1, terminalEvents, 0},
                   {extraFd, POLLIN, 0}};
  int ready = ppoll(fds, 3, left ? &timeout : nullptr, nullptr);
  now_ = steadyNow();
  if (ready < 0) return false;
  if (fds[0].revents != 0) actOnSignals();
  bool decoderDue = decoder_ms && *decoder_ms <= now_ms();
  // Bytes of an unfinished sequence may still be on their way: read before they time out.
  if ((fds[1].revents & ~POLLOUT) != 0 || (!keysAtOnce && decoderDue)) readTerminal();
  decoder_.advanceTo(now_ms());
  return extraFd >= 0 && fds[2].revents != 0;
}

void TerminalHost::readTerminal() {
  std::uint8_t bytes[terminalPiece];
  for (int piece = 0; piece < terminalPiecesPerWake; ++piece) {
    ssize_t count = read(files_.terminal, bytes, sizeof bytes);
    if (count == 0) terminalGone();
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      terminalGone();
    }
    decoder_.feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)), now_ms());
    if (static_cast<std::size_t>(count) < sizeof bytes) break;
  }
  if (decoder_.takeFocusLoss()) playerLeft();
  if (suspendKey_.takeRequest()) suspend();
}

void TerminalHost::actOnSignals() {
  std::vector<int> signals = signals_->take();
  for (auto signal = signals.begin(); signal != signals.end(); ++signal) {
    switch (*signal) {
      case SIGWINCH:
        noteSizeChange();
        break;
      case SIGTSTP:
        // A SIGCONT that came after it has undone it already.
        if (std::find(signal + 1, signals.end(), SIGCONT) == signals.end()) suspend();
        break;
      case SIGCONT:
        // Back from a stop by another's hand: the terminal may have been set to anything meanwhile.
        if (taken_) {
          termios raw = rawModeOf(saved_);
          tcsetattr(files_.terminal, TCSANOW, &raw);
          refreshSize();
        }
        break;
      default:
        throw HostEnded{128 + *signal};
    }
  }
}

void TerminalHost::suspend() {
  // Started with stops ignored, there is no job control to give way to.
  if (!signals_->catches(SIGTSTP)) return;
  giveBackTerminal();
  signals_->stopProcess();
  now_ = steadyNow();
  takeTerminal();
  // The player was at the shell: the game waits for them as when they go away.
  playerLeft();
}

void TerminalHost::refreshSize() {
  // Any change after this one is a change from the size read here.
  signals_->hearSizeChanges();
  sizeChanged_ = false;
  lastSizeRepaint_ = now_;
  if (std::optional<WindowSize> size = windowSizeOf(files_.terminal)) size_ = {size->columns, size->rows};
  presenter_.invalidate();
  shown_.invalidate();
}

bool TerminalHost::tooSmall() const {
  return shown_.kept() &&
         !Presenter::fits(shown_.frame().columns, shown_.frame().rows, size_, settings_.cellColumns);
}

void TerminalHost::presentIfChanged() {
  // Given back for a stop: nothing is drawn until the terminal is taken again.
  if (!taken_) return;
  if (sizeChanged_ && now_ >= sizeRepaintDue()) refreshSize();
  // A frame the terminal has not taken all of goes first; the frames after it wait, and are drawn as
  // one once it reads again.
  if (!writer_.flush()) terminalGone();
  if (!writer_.idle()) return;
  presentPause();
  if (!writer_.idle() || (!shown_.changed() && !beeps_.pending())) return;
  out_.clear();
  if (shown_.changed()) presenter_.present(shown_.toDraw(), size_, out_);
  if (beeps_.take()) out_ += '\a';
  if (!writer_.send(out_)) terminalGone();
}

void TerminalHost::presentPause() {
  if (!shown_.kept()) return;
  const bool underPicture = Presenter::statusFits(shown_.frame().rows, size_);
  if (presenter_.setStatus(paused() && underPicture ? pausedText : "")) shown_.invalidate();
  const bool inTitle = paused() && !underPicture;
  if (inTitle == titlePushed_) return;
  titlePushed_ = inTitle;
  armEmergency();  // a crash while the title is ours gives the user's back too
  const std::string title =
      inTitle ? std::string(titlePush) + "\x1b]2;cavedart - " + std::string(pausedText) + "\x1b\\"
              : std::string(titlePop);
  if (!writer_.send(title)) terminalGone();
}

void TerminalHost::sendAndWait(std::string_view bytes) {
  if (!writer_.send(bytes)) terminalGone();
  while (!writer_.idle()) wake(std::nullopt, false);
}

}  // namespace cavedart::platform::terminal
