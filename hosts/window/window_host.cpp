#include "hosts/window/window_host.hpp"

#include <SDL.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "hosts/window/quiet_stderr/video_driver.hpp"
#include "hosts/window/x11/lost_display.hpp"
#include "pc_text/code_page_437.hpp"
#include "pc_text/utf8.hpp"
#include "platform/host_ended.hpp"
#include "process/console_echo.hpp"
#include "process/environment.hpp"

namespace cavedart::platform::window {
namespace {

constexpr int windowClosedStatus = 0;

// A file or a pipe is a redirection; anything else (a terminal, /dev/null as a desktop launcher gives
// it, the journal's socket, a closed descriptor) leaves the console in the window.
bool isRedirection(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode);
}

bool readable(int fd) {
  pollfd input{fd, POLLIN, 0};
  return ::poll(&input, 1, 0) != 0;
}

// A wait in whole milliseconds rounded up, so that it never ends early.
int wholeMillisecondsOf(Nanoseconds wait) {
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

}  // namespace

SdlLibrary::SdlLibrary() {
  // The host acts on the signals itself; SDL would turn them into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Every key belongs to the game, also while the window is full screen and loses the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
  // A video driver named in SDL_VIDEODRIVER still wins over this.
  if (std::optional<std::string_view> driver =
          videoDriverFor({environmentValue("WAYLAND_DISPLAY"), environmentValue("WAYLAND_SOCKET"),
                          environmentValue("XDG_RUNTIME_DIR")})) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, std::string(*driver).c_str());
  }
  if (SDL_Init(0) != 0) throw WindowUnavailable(std::string("SDL: ") + SDL_GetError());
}

SdlLibrary::~SdlLibrary() {
  SDL_Quit();
}

WindowHost::WindowHost(const dots::Font& font, WindowSettings settings, StreamFiles files)
    : PcHost(settings.choices),
      files_(files),
      settings_(settings),
      inputIsConsole_(!isRedirection(files.input)),
      outputIsConsole_(!isRedirection(files.output)),
      pace_(settings.frameTime, start_ + settings.frameTime),
      keyEvents_([this](const PhysicalKeyEvent& key) { keyboard_.handle(key); }),
      held_([this](const PhysicalKeyEvent& key) {
        keyboard_.handle(key);
        controlKeysSent_ = true;
      }),
      pageDots_(font),
      wakeEvent_(SDL_RegisterEvents(1)),
      picture_(settings.fullscreen),
      outside_(files.input, [this] {
        SDL_Event wake{};
        wake.type = wakeEvent_;
        SDL_PushEvent(&wake);
      }) {
  endOnLostDisplay();
  SDL_StartTextInput();
  const SDL_Keymod locks = SDL_GetModState();
  keyboard_.setLocks((locks & KMOD_CAPS) != 0, (locks & KMOD_NUM) != 0);
}

WindowHost::StreamsEnd::~StreamsEnd() {
  output.finish();
  if (!isatty(outputFd)) return;
  echoConsole(outputFd, console,
              [](std::uint8_t code, std::string& out) { appendUtf8(codePage437[code], out); });
}

void WindowHost::poll(KeyboardSink& sink) {
  // A program that only polls (a replay working through a long step) is still shown once a frame
  if (steadyNow() - served_ >= settings_.frameTime) {
    serveWindow(steadyNow());
  } else {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    keyEvents_.flush();
    held_.advance(steadyNow() - start_);
    actOnSignals();
  }
  queue_.deliverStrokes(sink);
}

void WindowHost::pollAtSample(KeyboardSink& sink) {
  output_.flush();
  const Nanoseconds due = pace_.due();
  // Paused, it waits for input alone; the frame after the pause is due at once
  do {
    serveWindow(paused() ? std::nullopt : std::optional(due));
  } while (paused() || steadyNow() < due);
  pace_.frameTaken(steadyNow());
  queue_.deliverAtSample(sink);
}

void WindowHost::waitForInput() {
  output_.flush();
  while (!serveWindow(std::nullopt)) {
  }
}

std::optional<std::uint8_t> WindowHost::readInputByte() {
  while (!input_.hasByte()) {
    output_.flush();
    if (!readable(files_.input)) {
      // It would wait: meanwhile the window is shown and served.
      outside_.watchInput();
      while (!outside_.inputReady()) serveWindow(std::nullopt);
    }
    if (input_.readPiece() == RedirectedInput::Piece::ended) {
      actOnSignals();  // one that came with the end still ends the program with its status
      return std::nullopt;
    }
  }
  return input_.take();
}

void WindowHost::writeOutputByte(std::uint8_t byte) {
  if (!outputIsConsole_) {
    output_.put(byte);
    return;
  }
  writeConsole(byte);
}

bool WindowHost::serveWindow(std::optional<Nanoseconds> until) {
  presentIfChanged();
  beeper_.closeWhenQuiet(steadyNow());
  const Nanoseconds now = steadyNow() - start_;
  NextWake wake;
  if (until) wake.notAfter(*until - start_);
  if (std::optional<Nanoseconds> quiet = beeper_.quietAt()) wake.notAfter(*quiet - start_);
  // A paused game's picture stands still: its host wakes only for input
  if (!paused()) wake.notAfter(pageDots_.nextBlinkChangeAfter(now));
  wake.notAfter(held_.nextRepeat());

  controlKeysSent_ = false;
  SDL_Event event;
  const std::optional<Nanoseconds> left = wake.after(now);
  const int got = left ? SDL_WaitEventTimeout(&event, wholeMillisecondsOf(*left)) : SDL_WaitEvent(&event);
  bool keys = false;
  if (got != 0) {
    do {
      keys = handle(event) || keys;
    } while (SDL_PollEvent(&event));
    keyEvents_.flush();
  }
  held_.advance(steadyNow() - start_);
  served_ = steadyNow();
  actOnSignals();
  return keys || controlKeysSent_;
}

bool WindowHost::handle(const SDL_Event& event) {
  if (keyEvents_.handle(event)) return true;
  if (gamepads_.handle(event, steadyNow() - start_)) return false;
  switch (event.type) {
    case SDL_QUIT:
      throw HostEnded{windowClosedStatus};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // (SDL reports no pads meanwhile)
          letGoOnFocusLoss(held_, keyboard_);
          playerLeft();
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          playerLeft();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
          const SDL_Keymod locks = SDL_GetModState();
          keyboard_.setLocks((locks & KMOD_CAPS) != 0, (locks & KMOD_NUM) != 0);
          break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          picture_.invalidate();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return false;
}

void WindowHost::presentIfChanged() {
  if (paused() != titleSaysPaused_) {
    titleSaysPaused_ = paused();
    picture_.setTitle(titleSaysPaused_ ? pausedText : "");
  }
  if (shown_.kept()) {
    const dots::BlinkPhase phase = paused() ? phase_ : dots::blinkPhaseAt(steadyNow() - start_);
    std::span<const dots::DotRect> changed;
    if (shown_.changed() || phase != phase_) {
      pageDots_.draw(shown_.toDraw(), phase);
      changed = pageDots_.changedAreas();
      phase_ = phase;
    }
    picture_.show(pageDots_.dots(), changed);
  }
  if (beeps_.take()) beeper_.beep(steadyNow());
}

void WindowHost::actOnSignals() const {
  if (int signal = outside_.endingSignal(); signal != 0) throw HostEnded{128 + signal};
}

}  // namespace cavedart::platform::window
