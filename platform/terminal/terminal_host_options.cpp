/*
 * Turns the command line into a HostOptions value and supplies the help and usage texts. Arguments
 * are taken from left to right, and the first that asks for help or the version, or is wrong,
 * settles the result; those after it are not looked at. Nothing is printed here: a problem travels
 * back as text in the options.
 */
#include "platform/terminal/terminal_host_options.hpp"

#include <charconv>
#include <utility>

namespace cavedart::platform::terminal {
namespace {

// Starts from fresh options, so a frame time set by an earlier --fps is dropped.
HostOptions usageError(std::string problem) {
  HostOptions options;
  options.action = HostOptions::Action::usageError;
  options.problem = std::move(problem);
  return options;
}

// The whole text must be the number: "60x" stops at the x and fails, as do "+60", an empty text
// and a value too large for int. Refusing 0 also keeps the caller's division valid.
bool parseFramesPerSecond(std::string_view text, int& fps) {
  const char* end = text.data() + text.size();
  auto [stop, status] = std::from_chars(text.data(), end, fps);
  return status == std::errc{} && stop == end && fps >= 1 && fps <= maxFramesPerSecond;
}

}  // namespace

HostOptions parseHostOptions(std::span<const std::string_view> arguments) {
  HostOptions options;
  // The program's own name must not be among the arguments: the first one is already read as an
  // option.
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
    std::string_view value;
    if (argument == "--fps") {
      if (i + 1 == arguments.size()) return usageError("--fps needs a number of frames a second");
      // Taken whatever it looks like: in "--fps --help" the second word is a bad number, not a
      // call for help.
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
    // Whole nanoseconds, rounded down: 3 gives 333,333,333. With --fps repeated, the last one
    // counts.
    options.frame_ns = 1'000'000'000 / fps;
  }
  return options;
}

// The upper limit shown is the constant the parser checks against, so the two change together.
std::string helpText() {
  return "Usage: cavedart [--fps N]\n"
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
         "  --help       show this text\n"
         "  --version    show the version\n"
         "\n"
         "It plays on the terminal it runs in, which needs 80 x 43 (40 x 43 at the least).\n"
         "Terminals that report key releases (kitty, foot, WezTerm, Ghostty, Alacritty) steer\n"
         "best.\n";
}

std::string usageText() {
  return "Usage: cavedart [--fps N] [--help] [--version]\n";
}

}  // namespace cavedart::platform::terminal
