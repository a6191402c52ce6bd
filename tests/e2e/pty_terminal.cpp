/*
 * Runs a program on a pseudo-terminal and plays the terminal's part, with libvterm holding the
 * screen. There is no reader thread: output is taken in only while a test waits, through pump,
 * which polls the pty's master and the process together. Each chunk goes to the raw log, to
 * libvterm and to the control sequence parser, and the program's queries are answered at once.
 * When the process ends, reap records its status and the terminal's settings, closes the harness's
 * slave descriptor and drains the rest. Cells, cursor and log therefore stand as of the last read.
 */
#include "tests/e2e/pty_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "pc_text/utf8.hpp"
#include "tests/support/child_process.hpp"

namespace cavedart::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A terminal's auto-repeat: the first repeat after this delay, then at this interval.
constexpr milliseconds repeatDelay{500};
constexpr milliseconds repeatInterval{33};

// Takes errno as it stands, so it has to be called straight after the failing call, before
// anything else can change it.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int settermprop(VTermProp property, VTermValue* value, void* user) {
  auto& terminal = *static_cast<PtyTerminal*>(user);
  if (property == VTERM_PROP_ALTSCREEN) terminal.setAlternateScreen(value->boolean != 0);
  if (property == VTERM_PROP_CURSORVISIBLE) terminal.setCursorVisible(value->boolean != 0);
  // Non-zero accepts the change; on zero libvterm would not store the new value of the property.
  return 1;
}

// Cells are read from libvterm on demand, so damage and scrolling need no callback. libvterm keeps
// the pointer to this table, which therefore has to outlive the terminal.
constexpr VTermScreenCallbacks screenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = settermprop,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// libvterm answers some queries itself; the harness gives the answers, so libvterm's go nowhere.
void discardOutput(const char*, std::size_t, void*) {}

std::vector<std::string> childEnvironment(const std::vector<std::string>& extra, const std::string& home) {
  // A home of its own, so that no game keeps a flight where a player does, nor where another test does
  std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HOME=" + home};
  // Nothing else of the test's own environment is taken over; these let a sanitizer build of the
  // program run with the test run's options.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// The fallback is handed back as it is and not duplicated, so a caller must close the result only
// when it differs from the fallback.
int openOr(const std::optional<std::string>& path, int flags, int fallback) {
  if (!path) return fallback;
  const int fd = open(path->c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) fail("open");
  return fd;
}

TerminalColour colourOf(VTermScreen* screen, VTermColor colour, bool foreground) {
  TerminalColour result;
  // Default is a flag beside the colour's type, so it has to be tested first; otherwise a default
  // colour would pass for an indexed or RGB one.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    result.kind = TerminalColour::Kind::defaultColour;
  } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
    result.kind = TerminalColour::Kind::indexed;
    result.index = colour.indexed.idx;
  } else {
    result.kind = TerminalColour::Kind::rgb;
  }
  // Overwrites the colour in place with its RGB form, so the kind and the index have to be read
  // before this. The parameter is a copy, which leaves the caller's cell alone.
  vterm_screen_convert_color_to_rgb(screen, &colour);
  result.rgb = {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  return result;
}

}  // namespace

std::string utf8(char32_t glyph) {
  std::string bytes;
  platform::appendUtf8(glyph, bytes);
  return bytes;
}

PtyTerminal::PtyTerminal(const Launch& launch)
    : PseudoTerminal(launch.size.columns, launch.size.rows),
      protocol_(launch.protocol),
      drawsAmbiguousWide_(launch.drawsAmbiguousWide),
      size_(launch.size) {
  vterm_ = vterm_new(size_.rows, size_.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, discardOutput, nullptr);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
  // Without this libvterm has no second buffer and refuses the switch, and alternateScreen() would
  // stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  // mkstemp writes the chosen name over the X's, so the template has to be a writable array; the
  // same goes for mkdtemp below.
  char errorTemplate[] = "/tmp/cavedart-e2e-stderr-XXXXXX";
  const int errorFd = mkstemp(errorTemplate);
  if (errorFd < 0) fail("mkstemp");
  errorPath_ = errorTemplate;
  const int inputFd = openOr(launch.standardInputFile, O_RDONLY, slave_);
  const int outputFd = openOr(launch.standardOutputFile, O_WRONLY | O_CREAT | O_TRUNC, slave_);

  std::vector<std::string> arguments{launch.program};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  char homeTemplate[] = "/tmp/cavedart-e2e-home-XXXXXX";
  if (mkdtemp(homeTemplate) == nullptr) fail("mkdtemp");
  home_ = homeTemplate;
  std::vector<std::string> environment = childEnvironment(launch.environment, home_);
  pid_ = tests::startProgram(arguments, {.input = inputFd,
                                         .output = outputFd,
                                         .error = launch.errorToTerminal ? slave_ : errorFd,
                                         .controllingTerminal = slave_,
                                         .defaultSignals = true,
                                         .environment = environment});
  if (pid_ < 0) fail("fork");
  // The program has its own copies by now. The slave stays open on this side, because reap reads
  // the settings and the unread input through it.
  close(errorFd);
  if (inputFd != slave_) close(inputFd);
  if (outputFd != slave_) close(outputFd);
  // glibc's wrapper lacks C linkage in its header; the system call is the same.
  processFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (processFd_ < 0) fail("pidfd_open");
}

PtyTerminal::~PtyTerminal() {
  // Once reap has collected the process its pid may belong to another, so it is signalled only
  // while still uncollected. Waiting for it here also means that it no longer writes to its home
  // when that is removed.
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (processFd_ >= 0) close(processFd_);
  vterm_free(vterm_);
  unlink(errorPath_.c_str());
  std::filesystem::remove_all(home_);
}

void PtyTerminal::takeOutput(const char* bytes, std::size_t length) {
  output_.append(bytes, length);
  // Comes before the queries are answered, so a cursor report reflects the whole chunk, including
  // any text after the query.
  vterm_input_write(vterm_, bytes, length);
  const int popped = controls_.poppedEntries();
  const std::vector<TerminalQuery> queries = controls_.feed(std::string_view(bytes, length));
  // Compares the count of popped entries around the feed. The bytes go out ahead of the answers to
  // queries in the same chunk, and only once, as they are cleared afterwards.
  if (controls_.poppedEntries() > popped && !sendOnPop_.empty()) {
    send(sendOnPop_);
    sendOnPop_.clear();
  }
  for (const TerminalQuery query : queries) {
    if (query == TerminalQuery::deviceAttributes) {
      send("\x1b[?62;22c");
    } else if (query == TerminalQuery::cursorPosition) {
      // After one ambiguous glyph at column 1 libvterm's cursor is at column 2; a terminal drawing
      // it wide reports 3. The extra column is added to every report, not only the probe's.
      send("\x1b[" + std::to_string(cursorRow()) + ";" +
           std::to_string(cursorColumn() + (drawsAmbiguousWide_ ? 1 : 0)) + "R");
    } else if (protocol_ == KeyboardProtocol::releases) {
      send("\x1b[?" + std::to_string(controls_.keyboardFlags()) + "u");
    }
  }
}

// Must be called only while the program runs: the pidfd stays readable after the end, and a second
// reap would fail in waitpid. It does at most one read, so callers can test their condition after
// each chunk.
void PtyTerminal::pump(milliseconds timeout) {
  pollfd fds[2] = {{processFd_, POLLIN, 0}, {master_, POLLIN, 0}};
  // After closeTerminal there is no master left, and only the process is watched.
  const nfds_t count = master_ >= 0 ? 2 : 1;
  if (poll(fds, count, static_cast<int>(timeout.count())) < 0) {
    if (errno == EINTR) return;
    fail("poll");
  }
  if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
    char buffer[65536];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) takeOutput(buffer, static_cast<std::size_t>(got));
  }
  if ((fds[0].revents & POLLIN) != 0) reap();
}

void PtyTerminal::reap() {
  int status = 0;
  if (waitpid(pid_, &status, 0) != pid_) fail("waitpid");
  exit_ = ProgramExit{tests::shellStatus(status)};
  // Has to come before readLeftOverInput, which changes the settings to do its reading.
  termios after{};
  if (tcgetattr(slave_, &after) == 0) settingsAfter_ = after;
  readLeftOverInput();
  // While this descriptor is open the master never reports the end of the output, and the drain
  // would run to its deadline.
  close(slave_);
  slave_ = -1;
  drainAfterExit();
}

void PtyTerminal::readLeftOverInput() {
  // Out of canonical mode, a part of a line that waits in the input can be read too
  termios raw{};
  if (tcgetattr(slave_, &raw) != 0) return;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // With both at zero a read returns at once with what is there, and 0 ends the loop instead of
  // blocking.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &raw);
  char buffer[4096];
  for (ssize_t got; (got = read(slave_, buffer, sizeof buffer)) > 0;) {
    inputLeftOver_.append(buffer, static_cast<std::size_t>(got));
  }
}

void PtyTerminal::drainAfterExit() {
  // With the last slave descriptor closed, the master reads what is left and then fails with EIO.
  const auto end = Clock::now() + generousDeadline;
  while (master_ >= 0 && Clock::now() < end) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 1000) <= 0) continue;
    char buffer[65536];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(got));
    vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
    // Queries found here are dropped, as nobody is left to read an answer.
    controls_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
}

bool PtyTerminal::waitFor(const std::function<bool()>& condition, milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!condition()) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    // The cast drops fractions, so less than a millisecond left counts as none. If the program has
    // ended, reap has already drained its output, so this last check sees everything.
    if (!running() || left <= milliseconds{0}) return condition();
    pump(left);
  }
  return true;
}

void PtyTerminal::readFor(milliseconds duration) {
  const auto end = Clock::now() + duration;
  // The extra millisecond makes up for waitFor rounding the remaining time down; for 1500 ms it
  // gives up only once less than 1 ms of 1501 is left. An ended program cuts the time short.
  waitFor([&] { return Clock::now() >= end; }, duration + milliseconds{1});
}

bool PtyTerminal::waitForQuiet(milliseconds quiet, milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  std::size_t seen = output_.size();
  auto quietSince = Clock::now();
  while (Clock::now() < end && running()) {
    if (output_.size() != seen) {
      seen = output_.size();
      quietSince = Clock::now();
    }
    if (Clock::now() - quietSince >= quiet) return true;
    // Waits for just the rest of the quiet time, rounded up: with 120.4 of 500 ms gone, 379.6
    // becomes 379 and then 380. Rounded down to 0, it would spin through the last fraction.
    pump(std::chrono::duration_cast<milliseconds>(quiet - (Clock::now() - quietSince)) + milliseconds{1});
  }
  return false;
}

void PtyTerminal::send(const std::string& bytes) {
  if (master_ < 0 || bytes.empty()) return;
  std::size_t written = 0;
  // The pty may take only part of the bytes at a time, so the loop goes on from where the last
  // write stopped.
  while (written < bytes.size()) {
    const ssize_t put = write(master_, bytes.data() + written, bytes.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail("write to the pty");
    }
    written += static_cast<std::size_t>(put);
  }
}

void PtyTerminal::sendReading(const std::string& bytes) {
  if (master_ < 0) return;
  const int flags = fcntl(master_, F_GETFL);
  // A blocking write could wait for a program that is itself waiting for its output to be read.
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  std::size_t written = 0;
  while (master_ >= 0 && running() && written < bytes.size()) {
    pollfd fd{master_, POLLOUT, 0};
    if (poll(&fd, 1, 10) > 0 && (fd.revents & POLLOUT) != 0) {
      const ssize_t put = write(master_, bytes.data() + written, bytes.size() - written);
      // A write that fails because the pty is full is tried again on the next round, after pump
      // has read.
      if (put > 0) written += static_cast<std::size_t>(put);
    }
    pump(milliseconds{0});
  }
  if (master_ >= 0) fcntl(master_, F_SETFL, flags);
}

std::optional<long> PtyTerminal::peakMemory_kb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The line looks like "VmHWM:   5120 kB"; stol skips the blanks after the six characters cut
    // off and stops at the unit, giving 5120.
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

void PtyTerminal::press(KeyPress key) {
  // The flags are looked up for each key, so the bytes follow whatever the program has pushed or
  // popped up to the last read.
  send(keyBytes(key, KeyAction::press, protocol_, controls_.keyboardFlags()));
}

void PtyTerminal::release(KeyPress key) {
  // Comes to nothing on a terminal without releases, as send ignores an empty string.
  send(keyBytes(key, KeyAction::release, protocol_, controls_.keyboardFlags()));
}

void PtyTerminal::tap(KeyPress key) {
  press(key);
  release(key);
}

void PtyTerminal::type(const std::string& letters) {
  for (const char character : letters) tap(letter(character));
}

bool PtyTerminal::holdUntil(KeyPress key, const std::function<bool()>& condition, milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  press(key);
  // Runs the whole first delay even if the deadline is shorter. Held for a second, a key sends its
  // press and then about 15 repeats.
  bool reached = waitFor(condition, repeatDelay);
  while (!reached && running() && Clock::now() < end) {
    send(keyBytes(key, KeyAction::repeat, protocol_, controls_.keyboardFlags()));
    reached = waitFor(condition, repeatInterval);
  }
  release(key);
  return reached;
}

void PtyTerminal::resize(TerminalSize size) {
  size_ = size;
  vterm_set_size(vterm_, size.rows, size.columns);
  winsize window{};
  window.ws_row = static_cast<unsigned short>(size.rows);
  window.ws_col = static_cast<unsigned short>(size.columns);
  // Setting the size on the master changes it for the program's side too, and the kernel sends
  // SIGWINCH to the foreground process group.
  if (ioctl(master_, TIOCSWINSZ, &window) != 0) fail("TIOCSWINSZ");
}

void PtyTerminal::sendSignal(int signal) {
  if (running()) kill(pid_, signal);
}

void PtyTerminal::sendSignalUntilEnded(int signal, std::chrono::microseconds spacing) {
  const auto until = std::chrono::steady_clock::now() + generousDeadline;
  while (running() && std::chrono::steady_clock::now() < until) {
    kill(pid_, signal);
    std::this_thread::sleep_for(spacing);
    // Reads what the program writes as it ends and notices the end, without which running() would
    // stay true until the deadline.
    pump(milliseconds{0});
  }
}

void PtyTerminal::closeTerminal() {
  close(master_);
  // The mark by which pump, send and the drain know that the terminal is gone.
  master_ = -1;
}

std::optional<ProgramExit> PtyTerminal::waitForExit(milliseconds deadline) {
  waitFor([&] { return !running(); }, deadline);
  // Empty when the program has not ended by the deadline.
  return exit_;
}

TerminalCell PtyTerminal::cell(int row, int column) const {
  VTermScreenCell decoded{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &decoded);
  TerminalCell result;
  const std::uint32_t glyph = decoded.chars[0];
  // libvterm gives 0 for an empty cell and all ones for the right half of a wide glyph; both read
  // as a space. Combining marks after the first character are left out.
  result.glyph = glyph == 0 || glyph == 0xFFFFFFFFu ? U' ' : static_cast<char32_t>(glyph);
  result.width = decoded.width;
  result.foreground = colourOf(screen_, decoded.fg, true);
  result.background = colourOf(screen_, decoded.bg, false);
  result.bold = decoded.attrs.bold != 0;
  return result;
}

std::string PtyTerminal::rowText(int row) const {
  std::string text;
  // One glyph for each column, so the text has as many characters as the terminal has columns, but
  // more bytes where glyphs are not ASCII.
  for (int column = 1; column <= size_.columns; ++column) text += utf8(cell(row, column).glyph);
  return text;
}

int PtyTerminal::cursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int PtyTerminal::cursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

std::string PtyTerminal::errorOutput() const {
  // Opened anew on each call, so it can be used while the program still runs; it stays empty when
  // standard error goes to the terminal.
  std::ifstream file(errorPath_);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace cavedart::e2e
