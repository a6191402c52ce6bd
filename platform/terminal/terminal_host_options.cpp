#include "platform/terminal/terminal_host_options.hpp"

#include <charconv>
#include <utility>

#include "platform/dots/font_file.hpp"

namespace cavedart::platform::terminal {
namespace {

HostOptions usageError(std::string problem) {
  HostOptions options;
  options.action = HostOptions::Action::usageError;
  options.problem = std::move(problem);
  return options;
}

bool parseFramesPerSecond(std::string_view text, int& fps) {
  const char* end = text.data() + text.size();
  auto [stop, status] = std::from_chars(text.data(), end, fps);
  return status == std::errc{} && stop == end && fps >= 1 && fps <= maxFramesPerSecond;
}

}  // namespace

HostOptions parseHostOptions(std::span<const std::string_view> arguments) {
  HostOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "--help") {
      options.action = HostOptions::Action::help;
      return options;
    }
    if (argument == "--version") {
      options.action = HostOptions::Action::version;
      return options;
    }
    if (argument == "--window" || argument == "--terminal") {
      options.host = argument == "--window" ? HostOptions::Host::window : HostOptions::Host::terminal;
      continue;
    }
    if (argument == "--fullscreen") {
      options.fullscreen = true;
      continue;
    }
    if (argument == "--font") {
      if (i + 1 == arguments.size()) return usageError("--font needs a font file");
      options.fontPath = arguments[++i];
      continue;
    }
    if (argument.starts_with("--font=")) {
      options.fontPath = argument.substr(7);
      continue;
    }
    std::string_view value;
    if (argument == "--fps") {
      if (i + 1 == arguments.size()) return usageError("--fps needs a number of frames a second");
      value = arguments[++i];
    } else if (argument.starts_with("--fps=")) {
      value = argument.substr(6);
    } else {
      return usageError("unknown option '" + std::string(argument) + "'");
    }
    int fps = 0;
    if (!parseFramesPerSecond(value, fps)) {
      return usageError("--fps takes a whole number from 1 to " + std::to_string(maxFramesPerSecond) +
                        ", not '" + std::string(value) + "'");
    }
    options.frame_ms = 1000 / fps;
  }
  return options;
}

std::string helpText() {
  return "Usage: cavedart [--window | --terminal] [--fps N] [--fullscreen] [--font FILE]\n"
         "\n"
         "Steer a ship through a cave that scrolls past on a 40-column by 43-row colour text\n"
         "screen. Touch the rock and the game is over: answer \"n\" to stop, anything else to fly\n"
         "on from where you crashed.\n"
         "\n"
         "Keys:\n"
         "  arrow keys   steer while held\n"
         "  Escape       ends the game during flight\n"
         "  n, Enter     at \"Play again?(y/n)\" ends the game; any other answer flies on\n"
         "\n"
         "Options:\n"
         "  --fps N      frames a second, 1 to " +
         std::to_string(maxFramesPerSecond) + " (default " + std::to_string(defaultFramesPerSecond) +
         ", the PC timer's rate)\n"
         "  --window     play in a window of its own\n"
         "  --terminal   play in the terminal it runs in\n"
         "  --fullscreen start the window full screen\n"
         "  --font FILE  the window's 8 x 8 code page 437 font, a PSF file, gzip-compressed or not\n"
         "               (default " +
         std::string(dots::defaultFontPath) +
         ")\n"
         "  --help       show this text\n"
         "  --version    show the version\n"
         "\n"
         "With neither --window nor --terminal it plays on the terminal it runs in, and in a\n"
         "window when it has no terminal but a display (DISPLAY or WAYLAND_DISPLAY), as from a\n"
         "desktop launcher. In the window the ship steers exactly while a key is held, and every\n"
         "key, F11 and Alt-Enter too, belongs to the game. The terminal needs 80 x 43 (40 x 43\n"
         "at the least); terminals that report key releases (kitty, foot, WezTerm, Ghostty,\n"
         "Alacritty) steer best.\n";
}

std::string usageText() {
  return "Usage: cavedart [--window | --terminal] [--fps N] [--fullscreen] [--font FILE] [--help] "
         "[--version]\n";
}

}  // namespace cavedart::platform::terminal
