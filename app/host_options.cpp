/*
 * Turns the words of the command line into a HostOptions, and builds the help and usage texts.
 * parseHostOptions() lets getopt_long find the options listed in one table, and apply() stores
 * each by its id. The first problem ends the parsing and comes back as a HostOptions whose action
 * is usageError; nothing is printed here. Options that exclude each other are checked once the
 * words have been read, so their order does not matter. getopt_long keeps its place in global
 * variables, so two parses must not overlap.
 */
#include "app/host_options.hpp"

#include <getopt.h>

#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace cavedart::app {
namespace {

using platform::defaultFramesPerSecond;
using platform::maxFramesPerSecond;

// An option with a short form uses that character as its id, and the others count up from 256,
// beyond the range of a character. One number can therefore serve as getopt_long's result, as the
// case in apply() and as the key in nameOf(). The characters '?' and ':' must stay unused, since
// getopt_long returns them for errors.
enum OptionId : int {
  helpId = 'h',
  versionId = 'V',
  fpsId = 256,
  cellWidthId,
  windowId,
  terminalId,
  fullscreenId,
  fontId,
  recordId,
  replayId,
  quietId,
  noPauseWhenAwayId,
  replayLongestId = 'l',
};

// One row an option; the short ones are also in shortOptions.
constexpr std::array<option, 14> optionRows = {{
    {"help", no_argument, nullptr, helpId},
    {"version", no_argument, nullptr, versionId},
    {"fps", required_argument, nullptr, fpsId},
    {"cell-width", required_argument, nullptr, cellWidthId},
    {"window", no_argument, nullptr, windowId},
    {"terminal", no_argument, nullptr, terminalId},
    {"fullscreen", no_argument, nullptr, fullscreenId},
    {"font", required_argument, nullptr, fontId},
    {"record", required_argument, nullptr, recordId},
    {"replay", required_argument, nullptr, replayId},
    {"replay-longest", no_argument, nullptr, replayLongestId},
    {"quiet", no_argument, nullptr, quietId},
    {"no-pause-when-away", no_argument, nullptr, noPauseWhenAwayId},
    {nullptr, 0, nullptr, 0},
}};
// ':' first: a missing value is told apart from an unknown option.
constexpr const char* shortOptions = ":hlV";

// Shared by helpText() and usageText(), so that both open with the same line.
constexpr std::string_view usageLine = "Usage: cavedart [OPTION]...\n";

// The fields other than action and problem keep their defaults, and options read before the
// problem are dropped.
HostOptions usageError(std::string problem) {
  HostOptions options;
  options.action = HostOptions::Action::usageError;
  options.problem = std::move(problem);
  return options;
}

// The whole text must be a number within the range, both ends included. For 1 to 2, "2" is taken,
// "3" is out of range, "2x" stops before its end, and an empty or overflowing text fails in
// from_chars, which also refuses a leading space or plus sign.
std::optional<int> wholeNumberIn(std::string_view text, int least, int most) {
  int number = 0;
  const char* end = text.data() + text.size();
  auto [stop, status] = std::from_chars(text.data(), end, number);
  if (status != std::errc{} || stop != end || number < least || number > most) return std::nullopt;
  return number;
}

// 'l' gives "-l" and 256 gives "--fps". The closing row of the table has the value 0, so its null
// name is never used here.
std::string nameOf(int id) {
  if (id < 256) return std::string("-") + static_cast<char>(id);
  for (const option& row : optionRows) {
    if (row.val == id) return std::string("--") + row.name;
  }
  return "?";
}

// getopt_long says only that a long option was not taken; this says why.
std::string problemWithLongOption(std::string_view argument) {
  // In "--fps=60" the '=' is at 5, and 5 - 2 leaves the three characters "fps". With no '=' the
  // count is huge, and substr() takes the rest of the word.
  std::string_view name = argument.substr(2, argument.find('=') - 2);
  std::vector<std::string_view> matches;
  for (const option& row : optionRows) {
    // Compared by prefix, because getopt_long accepts shortened long options. The null check skips
    // the row that closes the table.
    if (row.name != nullptr && std::string_view(row.name).starts_with(name)) matches.push_back(row.name);
  }
  if (matches.empty()) return "unknown option '" + std::string(argument) + "'";
  // "--quiet=1" ends here: the name "quiet" fits a single row, and that row takes no value.
  if (matches.size() == 1) return "option '--" + std::string(matches[0]) + "' takes no value";
  // "--f" fits three rows, which are listed in table order: '--fps', '--fullscreen' and '--font'.
  std::string problem = "option '--" + std::string(name) + "' is ambiguous; it could be";
  for (std::string_view match : matches) problem += " '--" + std::string(match) + "'";
  return problem;
}

// Applies one option and its value; the problem, if it has one.
std::optional<std::string> apply(int id, std::string_view value, HostOptions& options) {
  // Each case overwrites what an earlier option set, so the last one wins: "--fps 30 --fps 60"
  // leaves 60, and "--window --terminal" chooses the terminal.
  switch (id) {
    case helpId:
      options.action = HostOptions::Action::help;
      break;
    case versionId:
      options.action = HostOptions::Action::version;
      break;
    case fpsId: {
      std::optional<platform::Nanoseconds> frameTime = platform::frameTimeOf(value);
      if (!frameTime) {
        return "--fps takes a whole number from 1 to " + std::to_string(maxFramesPerSecond) + ", not '" +
               std::string(value) + "'";
      }
      options.frameTime = *frameTime;
      // Tells a pace that was asked for from the default one, since a replay otherwise runs at its
      // recorded pace.
      options.paceAsked = true;
      break;
    }
    case cellWidthId:
      // The result is stored before it is checked, which does no harm because a problem makes the
      // caller drop these options.
      options.cellColumns = wholeNumberIn(value, 1, 2);
      if (!options.cellColumns) return "--cell-width takes 1 or 2, not '" + std::string(value) + "'";
      break;
    case windowId:
      options.host = HostChoice::window;
      break;
    case terminalId:
      options.host = HostChoice::terminal;
      break;
    case fullscreenId:
      options.fullscreen = true;
      break;
    case fontId:
      if (value.empty()) return "--font needs the name of a font file";
      options.fontPath = value;
      break;
    case recordId:
      // An empty value can arrive as "--record=". An empty recordPath means that no recording is
      // wanted, so accepting it would quietly ignore the request.
      if (value.empty()) return "--record needs the name of the file to record to";
      options.recordPath = value;
      break;
    case replayId:
      // Refused for the same reason: an empty replayPath stands for no replay.
      if (value.empty()) return "--replay needs the name of a recording";
      options.replayPath = value;
      break;
    case replayLongestId:
      options.replayLongest = true;
      break;
    case quietId:
      options.quiet = true;
      break;
    case noPauseWhenAwayId:
      options.pauseWhenAway = false;
      break;
    default:
      return "unknown option";
  }
  return std::nullopt;
}

}  // namespace

HostOptions parseHostOptions(std::span<const std::string_view> arguments) {
  // getopt_long wants a C argument vector, and may reorder it
  std::vector<std::string> words{"cavedart"};
  // The first word fills the place of the program's name, which getopt_long skips.
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so that vector must be complete before this loop
  // and must not change while argv is in use.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  HostOptions options;
  // Silences getopt's own messages; the wording comes from this code instead.
  opterr = 0;
  optind = 0;  // starts over, as GNU getopt does for 0
  for (;;) {
    int id = getopt_long(argc, argv.data(), shortOptions, optionRows.data(), nullptr);
    if (id == -1) break;
    // optopt holds the id of the option that lacks its value, so a closing "--fps" is reported as
    // "--fps needs a value".
    if (id == ':') return usageError(nameOf(optopt) + " needs a value");
    if (id == '?') {
      std::string_view argument = argv[optind - 1];
      if (argument.starts_with("--")) return usageError(problemWithLongOption(argument));
      return usageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
    }
    // optarg is null for an option without a value, and a string_view must not be built from a
    // null pointer.
    if (std::optional<std::string> problem = apply(id, optarg == nullptr ? "" : optarg, options)) {
      return usageError(*problem);
    }
    // help and version win over whatever follows
    if (options.action != HostOptions::Action::play) return options;
  }
  // Words that are not options are left from optind on, and the first of them is reported. In
  // "extra --quiet" getopt_long moves "extra" behind the option, so --quiet is applied before the
  // word is refused.
  if (optind < argc) return usageError("unexpected argument '" + std::string(argv[optind]) + "'");
  // openFlightSession() follows a single path, and with both set the longest flight would silently
  // replace the named file.
  if (!options.replayPath.empty() && options.replayLongest) {
    return usageError("--replay and --replay-longest each name a recording to replay: give one");
  }
  if (!options.recordPath.empty() && (!options.replayPath.empty() || options.replayLongest)) {
    return usageError("a replay is not recorded again: give --record or a replay, not both");
  }
  return options;
}

// Only the frame rates come from constants. The option names, the 1 or 2 of --cell-width and the
// exit statuses are written out, so a change to optionRows, apply() or exit_status.hpp has to be
// repeated here by hand. Each line carries its own line break, and the column of the descriptions
// is made with spaces.
std::string helpText() {
  return std::string(usageLine) + "\n" +
         "Steer a ship through a cave that scrolls past on a 40-column by 43-row colour\n"
         "text screen. Touch the rock and the game is over: answer \"n\" to stop, anything\n"
         "else to fly on from where you crashed.\n"
         "\n"
         "Keys:\n"
         "  arrow keys         steer while held\n"
         "  Escape             ends the game during flight\n"
         "  n, then Enter      at \"Play again?(y/n)\" ends the game; any other answer\n"
         "                     (\"N\" too) flies on\n"
         "  Ctrl-C             at the prompt ends the game with *Break*\n"
         "  Ctrl-Z             in a terminal suspends the game (fg brings it back,\n"
         "                     paused until a key)\n"
         "  Pause              holds the game until the next key, which does nothing\n"
         "                     else (Ctrl-Pause is Ctrl-Break); the game pauses so\n"
         "                     too when its window or terminal loses the focus\n"
         "\n"
         "Gamepads, in the window and the web page:\n"
         "  d-pad, left stick  steer while held (the stick pushed past half way)\n"
         "  A (bottom button)  Enter\n"
         "  B (right button)   Escape\n"
         "  Y (top button)     types y\n"
         "  X (left button)    types n\n"
         "  Start              Pause\n"
         "A held button repeats as a held key does. The web page also has buttons on\n"
         "the screen for touch or the mouse, and opens a phone's own keyboard.\n"
         "\n"
         "Options:\n"
         "  --fps N            frames a second, 1 to " +
         std::to_string(maxFramesPerSecond) + " (default " + std::to_string(defaultFramesPerSecond) +
         ",\n"
         "                     the PC timer's rate)\n"
         "  --cell-width 1|2   terminal columns a cell takes (default: 2 where the\n"
         "                     terminal has 80 columns or more, else 1)\n"
         "  --window           play in a window of its own, drawn as the PC drew it\n"
         "  --terminal         play in the terminal it runs in\n"
         "  --fullscreen       the window fills the screen\n"
         "  --font FILE        the window's font: a code page 437 8x8 PSF font\n"
         "                     (default: the one installed with the game)\n"
         "  --record FILE      record the game into FILE, to replay it exactly\n"
         "  --replay FILE      show the game recorded in FILE, at its recorded pace\n"
         "                     (--fps sets another); Escape stops it\n"
         "  -l, --replay-longest\n"
         "                     show the longest flight kept, from\n"
         "                     $XDG_STATE_HOME/cavedart/longest.flight\n"
         "                     (default ~/.local/state/cavedart/longest.flight)\n"
         "  --quiet            no beeps (the window opens no sound device)\n"
         "  --no-pause-when-away\n"
         "                     fly on when the window or terminal loses the focus\n"
         "  -h, --help         show this text\n"
         "  -V, --version      show the version\n"
         "\n"
         "With neither --window nor --terminal it plays in the terminal it runs in\n"
         "(where --fullscreen and --font do nothing), or, with no terminal but a display\n"
         "(DISPLAY or WAYLAND_DISPLAY), in a window, as from a desktop launcher. The\n"
         "window steers exactly while a key is held, and every key, F11 and Alt-Enter\n"
         "too, belongs to the game.\n"
         "In a terminal it needs 80 x 43 (40 x 43 at the least). Terminals that report\n"
         "key releases (kitty, foot, WezTerm, Ghostty, Alacritty) steer best.\n"
         "Standard input redirected from a file or a pipe (in a terminal, from anything\n"
         "but the terminal) gives the keys, and its end ends the game; no frame is\n"
         "drawn before that end.\n"
         "Every game is recorded as it goes, and the longest flight yet is kept; at the\n"
         "end a line on standard error (when it is a terminal) says how long it was.\n"
         "\n"
         "Exit status: 0 when the game ends, 1 after a run-time error, 2 for a bad\n"
         "option, nowhere to play, a recording that cannot be read or a --record file\n"
         "that cannot be made, 130 after Ctrl-C at the prompt, 128 + N after signal N.\n"
         "The manual page, cavedart(6), says more.\n";
}

// Short enough to follow an error message, where the full help would push the problem out of
// sight.
std::string usageText() {
  return std::string(usageLine) + "Try 'cavedart --help' for more information.\n";
}

}  // namespace cavedart::app
