/*
 * Runs the game as a child process on a virtual X display and lets a test drive and observe it
 * from outside. Keys, focus and size go through xdotool, pictures through ImageMagick's import,
 * and the window's properties through short Xlib connections opened for each query. Construction
 * starts the process; a find call must then succeed before the window is used, as it stores the id
 * the other calls pass on. The child is reaped in one place, running(), which keeps the exit
 * status that the waiting loops and the destructor rely on.
 */
#include "tests/e2e/window_game.hpp"
#include "tests/support/child_process.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace cavedart::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Built from nothing, so the game sees none of the test's own environment except the sanitizer
// options copied below. The launch's variables go in last and win over the ones set here.
std::vector<std::string> childEnvironment(const VirtualDisplay& display, const WindowLaunch& launch,
                                          const std::string& home) {
  // No audio device here: SDL's silent one, so that nothing reports a missing sound card.
  // A desktop session has a runtime directory; without one the Wayland library complains on standard error.
  // A home of its own, so that no game keeps a flight where a player does, nor where another test does.
  std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HOME=" + home, "XDG_RUNTIME_DIR=/tmp",
                                       "SDL_AUDIODRIVER=dummy"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
#ifdef CAVEDART_GAME_PRELOAD
  // A sanitizer build: the leaks of the system's libraries are theirs, and their report needs them loaded.
  environment.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" CAVEDART_GAME_LEAK_SUPPRESSIONS);
  environment.push_back("LD_PRELOAD=" CAVEDART_GAME_PRELOAD);
#endif
  if (launch.withDisplay) environment.push_back("DISPLAY=" + display.name());
  for (const std::string& pair : launch.environment) {
    // A variable the launch names replaces the harness's own.
    const std::string name = pair.substr(0, pair.find('=') + 1);
    // The name keeps its "=", so "HOME=/x" removes the entry starting "HOME=" but not one for a
    // longer name such as "HOMEDIR=". Each pair therefore has to be of the form NAME=value.
    std::erase_if(environment, [&](const std::string& own) { return own.starts_with(name); });
    environment.push_back(pair);
  }
  return environment;
}

// A PPM (P6) image as ImageMagick writes it.
std::optional<Screenshot> parsePpm(const std::string& bytes) {
  std::istringstream header(bytes);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  header >> magic >> width >> height >> maximum;
  // Output from a failed tool run ends here too: with no bytes to read, `magic` stays empty. Only
  // a maximum of 255 is taken, as the code below reads one byte per channel.
  if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255) return std::nullopt;
  // Exactly one whitespace byte separates the header from the pixels. For "P6\n2 1\n255\n" the
  // reading stops at offset 10, so the pixels start at 11, and a picture of 2 by 1 needs 11 + 6 =
  // 17 bytes in all.
  const auto start = static_cast<std::size_t>(header.tellg()) + 1;
  if (bytes.size() < start + static_cast<std::size_t>(width * height * 3)) return std::nullopt;
  Screenshot shot{width, height, std::vector<Pixel>(static_cast<std::size_t>(width * height))};
  for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
    const auto* rgb = reinterpret_cast<const std::uint8_t*>(bytes.data() + start + i * 3);
    shot.pixels[i] = Pixel{rgb[0], rgb[1], rgb[2]};
  }
  return shot;
}

// The window under the root whose title (_NET_WM_NAME) is the one given: xdotool matches only titles
// of the older type STRING, and SDL gives a message box's title as UTF-8.
std::optional<unsigned long> topWindowTitled(const VirtualDisplay& display, const std::string& title) {
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) return std::nullopt;
  const Atom name = XInternAtom(x, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  std::optional<unsigned long> found;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
    // Only direct children of the root are looked at, and the first whose title matches exactly
    // ends the search.
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      // The length counts units of 32 bits, so up to 4096 bytes of title are read. A window
      // without the property, or with one of another type, gives no match.
      if (XGetWindowProperty(x, children[i], name, 0, 1024, False, utf8, &type, &format, &items, &after,
                             &data) == Success &&
          data != nullptr) {
        if (std::string(reinterpret_cast<const char*>(data), items) == title) found = children[i];
        XFree(data);
      }
    }
    XFree(children);
  }
  XCloseDisplay(x);
  return found;
}

}  // namespace

// Prepares the child's three standard streams, starts it and then closes this side's copies. What
// the test needs later stays in members: the pipe's write end, the terminal's master side, and the
// paths of the error file and the home directory.
WindowGame::WindowGame(const VirtualDisplay& display, const WindowLaunch& launch) : display_(display) {
  // An array and not a pointer to a literal, because mkstemp writes the name it chose over the
  // X's. mkdtemp below does the same.
  char errorName[] = "/tmp/cavedart-window-stderr-XXXXXX";
  const int errorFd = mkstemp(errorName);
  errorPath_ = errorName;
  int inputRead = -1;
  if (launch.input == WindowLaunch::Input::pipe) {
    int fds[2];
    // The child reads one end and the test keeps the other. Close-on-exec keeps the write end out
    // of the started program; if it held a copy itself, closeInput() would never bring it to the
    // end of its input.
    if (pipe2(fds, O_CLOEXEC) == 0) {
      inputRead = fds[0];
      inputWrite_ = fds[1];
    }
  }
  if (launch.outputTerminal) outputTerminal_.emplace();
  std::vector<std::string> argv{CAVEDART_EXECUTABLE};
  argv.insert(argv.end(), launch.arguments.begin(), launch.arguments.end());
  char homeTemplate[] = "/tmp/cavedart-window-home-XXXXXX";
  if (mkdtemp(homeTemplate) != nullptr) home_ = homeTemplate;
  int input = inputRead;
  if (launch.input == WindowLaunch::Input::nullDevice) input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The game gets the write end of a pipe as its standard input, so that every read from it fails,
  // unlike the null device, where a read reports the end of input at once.
  if (launch.input == WindowLaunch::Input::unreadable) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      close(fds[0]);
      input = fds[1];
    }
  }
  int output = -1;
  if (outputTerminal_) {
    output = outputTerminal_->slave();
  } else {
    output = launch.outputFile
                 ? open(launch.outputFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                 : open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  // No controlling terminal, as from a desktop launcher.
  pid_ = tests::startProgram(argv, {.input = input,
                                    .output = output,
                                    .error = errorFd,
                                    .ownSession = true,
                                    .ignoredSignals = launch.ignoredSignals,
                                    .environment = childEnvironment(display, launch, home_)});
  if (outputTerminal_) {
    // the child's alone from now on, so that the terminal's side reads its end when it goes
    outputTerminal_->closeSlave();
    // closeSlave() has dealt with this descriptor already; the loop below must not close the same
    // number again.
    output = -1;
  }
  for (int fd : {input, output, errorFd}) {
    if (fd >= 0) close(fd);
  }
}

// The process has to be gone before its home is removed, or it could still write there.
// waitForExit() after the SIGKILL also reaps it, so that no zombie stays behind for the rest of
// the test run.
WindowGame::~WindowGame() {
  closeInput();
  if (running()) {
    kill(pid_, SIGKILL);
    waitForExit();
  }
  unlink(errorPath_.c_str());
  if (!home_.empty()) std::filesystem::remove_all(home_);
}

// Asks every 50 ms until the window shows, and gives up early when the game has ended. If there
// are several visible windows, the first id printed is kept.
bool WindowGame::findWindow() {
  const auto until = Clock::now() + windowDeadline;
  while (Clock::now() < until && running()) {
    ToolRun search =
        runOnDisplay(display_, {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_)});
    std::istringstream ids(search.output);
    if (ids >> window_) {
      // xdotool's key commands go to whichever window has the focus, so keys() depends on this
      // step.
      runOnDisplay(display_, {"xdotool", "windowfocus", "--sync", window_});
      return true;
    }
    std::this_thread::sleep_for(milliseconds{50});
  }
  return false;
}

// Makes the titled window, such as a message box, the one that later calls work on. Unlike
// findWindow() it does not set the focus; giveFocusBack() does that for the window now stored.
bool WindowGame::findWindowTitled(const std::string& title) {
  const auto until = Clock::now() + windowDeadline;
  while (Clock::now() < until && running()) {
    if (std::optional<unsigned long> id = topWindowTitled(display_, title)) {
      window_ = std::to_string(*id);
      return true;
    }
    std::this_thread::sleep_for(milliseconds{50});
  }
  return false;
}

// Empty when no window has been found yet or when the tool gave no usable picture. The depth of 8
// makes the image's maximum 255, the only one parsePpm() takes.
std::optional<Screenshot> WindowGame::screenshot() const {
  if (window_.empty()) return std::nullopt;
  return parsePpm(runOnDisplay(display_, {"import", "-window", window_, "-depth", "8", "ppm:-"}).output);
}

// There is no sleep between tries, since taking a picture starts a process and takes time enough.
// The deadline is looked at only between pictures, so the last one may run past it. The picture
// returned is the very one that met the condition.
std::optional<Screenshot> WindowGame::waitForPicture(const std::function<bool(const Screenshot&)>& condition,
                                                     milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  while (Clock::now() < until && running()) {
    std::optional<Screenshot> shot = screenshot();
    if (shot && condition(*shot)) return shot;
  }
  return std::nullopt;
}

// All commands go to a single xdotool run, so the time between "keydown", "sleep" and "keyup" does
// not include starting further processes.
void WindowGame::keys(const std::vector<std::string>& commands) {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), commands.begin(), commands.end());
  runOnDisplay(display_, command);
}

// WM_CLASS holds two strings, the instance and the class; only the class is returned, but Xlib
// allocates both and both are freed. A window must have been found first, as std::stoul throws on
// an empty id.
std::string WindowGame::windowClass() const {
  Display* x = XOpenDisplay(display_.name().c_str());
  if (x == nullptr) return "";
  XClassHint hint{};
  std::string name;
  if (XGetClassHint(x, static_cast<Window>(std::stoul(window_)), &hint) != 0) {
    if (hint.res_class != nullptr) name = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  XCloseDisplay(x);
  return name;
}

// The items come as the property holds them: width, height, then one ARGB value per pixel. The
// result is empty when the window has no icon.
std::vector<unsigned long> WindowGame::windowIcon() const {
  Display* x = XOpenDisplay(display_.name().c_str());
  if (x == nullptr) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> icon;
  if (XGetWindowProperty(x, static_cast<Window>(std::stoul(window_)), XInternAtom(x, "_NET_WM_ICON", False),
                         0, 1 << 20, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    // Xlib hands 32-bit items as longs, whose upper half is not the window's
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    // Only the format of 32 is laid out as longs. Where long has 64 bits, an opaque black pixel
    // may come sign-extended as 0xFFFFFFFFFF000000, and the mask brings it back to 0xFF000000.
    for (unsigned long i = 0; format == 32 && i < count; ++i) icon.push_back(items[i] & 0xFFFFFFFFUL);
    XFree(data);
  }
  XCloseDisplay(x);
  return icon;
}

// Sends the message a window manager sends for its close button. It is a request: the game gets to
// end in its own way, unlike with a signal that kills it.
void WindowGame::closeWindow() {
  Display* x = XOpenDisplay(display_.name().c_str());
  if (x == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(window_));
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  // Closing the connection also flushes it, so the event leaves without a separate XFlush.
  XCloseDisplay(x);
}

// Moved to the corner first, so that a size as large as the screen fits on it whole.
void WindowGame::resize(int width, int height) {
  runOnDisplay(display_, {"xdotool", "windowmove", "--sync", window_, "0", "0"});
  runOnDisplay(display_,
               {"xdotool", "windowsize", "--sync", window_, std::to_string(width), std::to_string(height)});
}

// With the focus on None, X discards keyboard input until a focus is set again, so no other window
// has to exist to take it.
void WindowGame::takeFocusAway() {
  Display* x = XOpenDisplay(display_.name().c_str());
  if (x == nullptr) return;
  XSetInputFocus(x, None, RevertToNone, CurrentTime);
  XCloseDisplay(x);
}

void WindowGame::giveFocusBack() {
  runOnDisplay(display_, {"xdotool", "windowfocus", "--sync", window_});
}

std::string WindowGame::windowTitle() const {
  Display* x = XOpenDisplay(display_.name().c_str());
  if (x == nullptr) return "";
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(x, static_cast<Window>(std::stoul(window_)), XInternAtom(x, "_NET_WM_NAME", False),
                         0, 1024, False, XInternAtom(x, "UTF8_STRING", False), &type, &format, &items, &after,
                         &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
  }
  XCloseDisplay(x);
  return title;
}

// The game reads the end of its input once the write end is closed. The -1 makes a second call
// harmless, which the destructor relies on after a test has closed the input itself.
void WindowGame::closeInput() {
  if (inputWrite_ < 0) return;
  close(inputWrite_);
  inputWrite_ = -1;
}

void WindowGame::sendSignal(int signal) {
  kill(pid_, signal);
}

// running() comes before each kill: as long as it says true the child has not been reaped, so its
// process id cannot have passed to another process.
void WindowGame::sendSignalUntilEnded(int signal, std::chrono::microseconds spacing) {
  const auto until = Clock::now() + windowDeadline;
  while (running() && Clock::now() < until) {
    kill(pid_, signal);
    std::this_thread::sleep_for(spacing);
  }
}

// Returns the shell-style status, or nothing when the game is still running at the deadline. The
// status is kept, so asking again after the end answers at once.
std::optional<int> WindowGame::waitForExit(milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  while (!exit_ && Clock::now() < until) {
    if (!running()) break;
    std::this_thread::sleep_for(milliseconds{10});
  }
  return exit_;
}

// A child can be waited for only once, so the stored status is checked first: a second waitpid
// would fail and, by the test below, count as still running.
bool WindowGame::running() {
  if (exit_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  exit_ = tests::shellStatus(status);
  return false;
}

// Takes what is waiting now and does not block, as poll has a timeout of 0. The bytes are
// consumed, so each call returns only what came since the last. Without an output terminal the
// text is empty.
std::string WindowGame::terminalOutput() const {
  std::string text;
  char buffer[4096];
  for (;;) {
    if (!outputTerminal_) break;
    pollfd ready{outputTerminal_->master(), POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) break;
    const ssize_t count = read(outputTerminal_->master(), buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

// Reads the file from its start each time, so a later call repeats the earlier text and adds what
// has come since.
std::string WindowGame::errorOutput() const {
  std::ifstream file(errorPath_);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace cavedart::e2e
