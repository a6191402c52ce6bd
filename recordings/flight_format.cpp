/*
 * Turns a cavedart flight recording into text and back. Writing goes through FlightWriter: its
 * constructor puts out the header, then each call joins a held-back run or writes out what is
 * held, so lines leave in the order of the calls, and end() closes the recording. Reading goes
 * through readFlight: LineReader cuts the text into lines, the header is taken in a fixed order,
 * and BodyReader turns each further line into steps until the 'end' line. Reading helpers report
 * bad text by throwing Malformed, which readFlight turns into a FlightProblem. The two halves
 * share the magic, the letters and the line kinds, so a change to one needs the other.
 */
#include "recordings/flight_format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

namespace cavedart::platform::recording {
namespace {

// Ends in a space, so that what follows it on the first line is the format number alone.
constexpr std::string_view magic = "cavedart flight ";
// The 52 letters a sample can be defined under. Digits must stay out, since a digit after a letter
// in an 'f' line is its count.
constexpr std::string_view letterAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// A run this long ends its line, so no more than about a minute of play is ever held back unwritten.
constexpr std::uint32_t longestHeldRun = 1000;
// A soft limit, tested after a run has been added, so a line may go a few characters past it.
constexpr std::size_t lineLength = 64;
// Caps only what the writer gathers into one run; the reader takes any count that fits 32 bits.
constexpr std::uint32_t longestInputRun = 1'000'000;
constexpr std::int64_t longestFrame_ns = 1'000'000'000;
constexpr std::int64_t shortestFrame_ns = 1'000'000;
constexpr std::int64_t longestWait_ms = 1'000'000'000'000;
constexpr std::string_view hexDigits = "0123456789abcdef";

void appendHex(std::string& text, std::uint8_t byte) {
  text += hexDigits[byte >> 4];
  text += hexDigits[byte & 0xF];
}

// Writes the word that strokeIn reads: a space, four hex digits and perhaps a '+', such as "
// 4b25+". The leading space lets strokes be appended straight after any other word.
void appendStroke(std::string& text, const KeyStroke& stroke) {
  text += ' ';
  appendHex(text, stroke.character);
  appendHex(text, stroke.scanCode);
  if (stroke.enhanced) text += '+';
}

std::string strokesText(std::span<const KeyStroke> strokes) {
  std::string text;
  for (const KeyStroke& stroke : strokes) appendStroke(text, stroke);
  return text;
}

// --- reading ---

struct Malformed {
  std::string message;
};

// Capitals are read too, though appendHex writes small letters only.
std::optional<int> hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::uint8_t> hexByte(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  std::optional<int> high = hexValue(text[0]);
  std::optional<int> low = hexValue(text[1]);
  if (!high || !low) return std::nullopt;
  return static_cast<std::uint8_t>(*high * 16 + *low);
}

std::uint8_t scanByteIn(std::string_view word) {
  std::optional<std::uint8_t> byte = hexByte(word);
  if (!byte) throw Malformed{"'" + std::string(word) + "' is not a scan byte (two hex digits)"};
  return *byte;
}

// Takes a word only if all of it is a number in range. from_chars skips no spaces and takes no
// leading '+', and it reports a number too big for the type through status. The test of stop
// refuses trailing text: "12a" parses as 12 but stops at the 'a'.
template <typename Number>
Number numberIn(std::string_view word, Number least, Number most, std::string_view what) {
  Number number{};
  const char* end = word.data() + word.size();
  auto [stop, status] = std::from_chars(word.data(), end, number);
  if (word.empty() || status != std::errc{} || stop != end || number < least || number > most) {
    throw Malformed{"'" + std::string(word) + "' is not " + std::string(what) + " (a whole number from " +
                    std::to_string(least) + " to " + std::to_string(most) + ")"};
  }
  return number;
}

KeyStroke strokeIn(std::string_view word) {
  KeyStroke stroke;
  // The '+' counts only as the fifth character; once it is cut off, both forms go through the same
  // test for four digits. "4b25+" gives character 0x4b, scan code 0x25 and enhanced.
  if (word.size() == 5 && word[4] == '+') {
    stroke.enhanced = true;
    word.remove_suffix(1);
  }
  std::optional<std::uint8_t> character = word.size() == 4 ? hexByte(word.substr(0, 2)) : std::nullopt;
  std::optional<std::uint8_t> scanCode = word.size() == 4 ? hexByte(word.substr(2, 2)) : std::nullopt;
  if (!character || !scanCode) {
    throw Malformed{"'" + std::string(word) +
                    "' is not a key stroke (character and scan code in four hex digits, then + if enhanced)"};
  }
  stroke.character = *character;
  stroke.scanCode = *scanCode;
  return stroke;
}

// Splits at single spaces and refuses any other spacing. The words are views into the line, so
// they last only as long as its text. An empty line gives no words, and the caller decides what
// that means.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    if (end == at) throw Malformed{"two spaces in a row, or a space at the start or end of the line"};
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  // The loop cannot see this case: in "a " the word ends at 1, at becomes 2, which is the size,
  // and the loop stops without looking for another word.
  if (!line.empty() && line.back() == ' ') throw Malformed{"a space at the end of the line"};
  return words;
}

// Hands out views into the text it was given, which must outlive them.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line without its line break (a CR before it too); nothing at the end of the text. Either
  // way it counts as a line, so a problem with a missing line names the line that is missing.
  std::optional<std::string_view> next() {
    ++number_;
    if (at_ >= text_.size()) return std::nullopt;
    std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(at_, end - at_);
    // Without a last line feed this lands one past the end of the text, so the test above is >=
    // and not ==. With one, it lands right at the end, and no extra empty line is handed out.
    at_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int number_ = 0;
};

// Takes a missing line as well, so callers can pass on what next() gave without a test. The value
// is the rest of the line, spaces included, and may not be empty.
std::string_view headerValue(std::optional<std::string_view> line, std::string_view key) {
  const std::string prefix = std::string(key) + " ";
  if (!line || !line->starts_with(prefix) || line->size() == prefix.size()) {
    throw Malformed{"the header wants '" + std::string(key) + " ...' here"};
  }
  return line->substr(prefix.size());
}

// The version is kept as written and written back the same; a control byte in it (a stray CR, say)
// could not be, as line ends are read loosely.
std::string_view versionIn(std::optional<std::string_view> line) {
  std::string_view value = headerValue(line, "version");
  if (std::any_of(value.begin(), value.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
    throw Malformed{"the version holds a control character"};
  }
  return value;
}

bool redirectionIn(std::optional<std::string_view> line, std::string_view key) {
  std::string_view value = headerValue(line, key);
  if (value == "console") return false;
  if (value == "redirected") return true;
  throw Malformed{"'" + std::string(key) + "' is 'console' or 'redirected', not '" + std::string(value) +
                  "'"};
}

// Fills the steps, lines and end status of a Flight it only refers to. The letters defined so far
// are kept from line to line, so lines must be read in order by one reader.
class BodyReader {
 public:
  explicit BodyReader(Flight& flight) : flight_(flight) {}

  // Reads one line of the body; true when it was the end line.
  bool read(std::string_view line, int number) {
    line_ = number;
    std::vector<std::string_view> words = wordsOf(line);
    if (words.empty()) throw Malformed{"an empty line"};
    std::string_view kind = words[0];
    // A view into words, so the handlers below must copy whatever they keep.
    std::span<const std::string_view> rest = std::span(words).subspan(1);
    if (kind == "d") {
      define(rest);
    } else if (kind == "f") {
      frames(rest);
    } else if (kind == "p") {
      poll(rest);
    } else if (kind == "w") {
      if (rest.size() != 1) throw Malformed{"'w' takes one number, the milliseconds waited"};
      add(Wait{numberIn<std::int64_t>(rest[0], 0, longestWait_ms, "a wait in milliseconds")});
    } else if (kind == "i") {
      input(rest);
    } else if (kind == "end") {
      // The exit status goes into the flight itself and makes no step, so a replay finds the end
      // by running out of steps.
      if (rest.size() != 1) throw Malformed{"'end' takes one number, the exit status"};
      flight_.endStatus = numberIn<int>(rest[0], 0, 255, "an exit status");
      return true;
    } else {
      throw Malformed{"'" + std::string(kind) + "' begins no line of a recording"};
    }
    return false;
  }

 private:
  // The one place that adds a step, which keeps steps and lines the same length: lines[i] belongs
  // to steps[i].
  void add(FlightStep step) {
    flight_.steps.push_back(std::move(step));
    flight_.lines.push_back(line_);
  }

  void define(std::span<const std::string_view> words) {
    if (words.size() < 2 || words[0].size() != 1 ||
        letterAlphabet.find(words[0][0]) == std::string_view::npos) {
      throw Malformed{"'d' takes a letter, a scan byte and the key strokes of the sample"};
    }
    // No strokes is fine here: "d a 39" defines a sample with a scan byte alone.
    Sample sample{scanByteIn(words[1]), {}};
    for (std::string_view word : words.subspan(2)) sample.strokes.push_back(strokeIn(word));
    // A letter may be defined again, as the writer does once all its letters are taken. Steps
    // already read hold their own copy of the sample, so they do not change.
    letters_[static_cast<unsigned char>(words[0][0])] = std::move(sample);
  }

  // Reads letters, each with an optional count. "ab3c" makes three steps: a once, b three times, c
  // once. A letter written twice, as in "aa", makes two steps and not one of count 2.
  void frames(std::span<const std::string_view> words) {
    if (words.size() != 1) throw Malformed{"'f' takes one word of frame letters and counts"};
    std::string_view codes = words[0];
    std::size_t at = 0;
    while (at < codes.size()) {
      const char letter = codes[at++];
      // The cast keeps the index within 0 to 255 even where char is signed; the word may hold any
      // byte, not just letters.
      const std::optional<Sample>& sample = letters_[static_cast<unsigned char>(letter)];
      if (!sample)
        throw Malformed{"the frame letter '" + std::string(1, letter) + "' is defined by no 'd' line above"};
      std::size_t digits = at;
      while (digits < codes.size() && codes[digits] >= '0' && codes[digits] <= '9') ++digits;
      std::uint32_t count = 1;
      // No digits means once, as closeRun leaves out a count of 1. A written count of 0 is
      // refused.
      if (digits > at) {
        count = numberIn<std::uint32_t>(codes.substr(at, digits - at), 1,
                                        std::numeric_limits<std::uint32_t>::max(), "a count of frames");
      }
      at = digits;
      add(Samples{*sample, count});
    }
  }

  // A 'p' line needs at least one stroke, as polls that brought nothing are told only by the count
  // on the next one that did.
  void poll(std::span<const std::string_view> words) {
    if (words.size() < 2) throw Malformed{"'p' takes the polls that brought nothing, then key strokes"};
    Poll poll{
        numberIn<std::uint32_t>(words[0], 0, std::numeric_limits<std::uint32_t>::max(), "a count of polls"),
        {}};
    for (std::string_view word : words.subspan(1)) poll.strokes.push_back(strokeIn(word));
    add(std::move(poll));
  }

  void input(std::span<const std::string_view> words) {
    if (words.size() == 1 && words[0] == "end") {
      add(InputEnd{});
      return;
    }
    if (words.empty()) throw Malformed{"'i' takes bytes of standard input, or 'end'"};
    for (std::string_view word : words) {
      // 'x' is no hex digit, so finding one is enough to tell a run such as "0ax4" from plain
      // bytes.
      if (std::size_t times = word.find('x'); times != std::string_view::npos) {
        std::optional<std::uint8_t> byte = hexByte(word.substr(0, times));
        if (!byte) throw Malformed{"'" + std::string(word) + "' is not a run of input bytes (HHxN)"};
        add(InputBytes{
            *byte, numberIn<std::uint32_t>(word.substr(times + 1), 1,
                                           std::numeric_limits<std::uint32_t>::max(), "a count of bytes")});
        continue;
      }
      if (word.size() % 2 != 0) throw Malformed{"'" + std::string(word) + "' is not bytes in hex digits"};
      // Plain bytes become one step each, even when equal: "0a0a" gives two steps of count 1,
      // while "0ax4" gives one step of count 4.
      for (std::size_t at = 0; at < word.size(); at += 2) {
        std::optional<std::uint8_t> byte = hexByte(word.substr(at, 2));
        if (!byte) throw Malformed{"'" + std::string(word) + "' is not bytes in hex digits"};
        add(InputBytes{*byte, 1});
      }
    }
  }

  Flight& flight_;
  int line_ = 0;
  std::array<std::optional<Sample>, 256> letters_{};
};

}  // namespace

// Returns either the whole flight or the first problem met; a flight read in part is dropped.
std::variant<Flight, FlightProblem> readFlight(std::string_view text) {
  LineReader lines(text);
  Flight flight;
  try {
    std::optional<std::string_view> first = lines.next();
    if (!first || !first->starts_with(magic)) throw Malformed{"this is not a cavedart flight recording"};
    // Starts at 1, so only a newer format is turned away by the test below.
    const int format =
        numberIn<int>(first->substr(magic.size()), 1, std::numeric_limits<int>::max(), "a format number");
    if (format > flightFormat) {
      throw Malformed{"a recording of format " + std::to_string(format) +
                      ", newer than this program reads (" + std::to_string(flightFormat) + ")"};
    }
    flight.header.programVersion = versionIn(lines.next());
    flight.header.frame_ns = numberIn<std::int64_t>(headerValue(lines.next(), "frame_ns"), shortestFrame_ns,
                                                    longestFrame_ns, "a frame time in nanoseconds");
    flight.header.startScanByte = scanByteIn(headerValue(lines.next(), "start"));
    flight.header.inputRedirected = redirectionIn(lines.next(), "input");
    flight.header.outputRedirected = redirectionIn(lines.next(), "output");
    BodyReader body(flight);
    for (;;) {
      std::optional<std::string_view> line = lines.next();
      if (!line) throw Malformed{"the recording stops before its 'end' line: it was cut short"};
      if (body.read(*line, lines.number())) break;
    }
    // One empty line after the end line is let through.
    if (std::optional<std::string_view> after = lines.next(); after && !after->empty()) {
      throw Malformed{"nothing may follow the 'end' line"};
    }
  } catch (const Malformed& malformed) {
    return FlightProblem{lines.number(), malformed.message};
  }
  return flight;
}

// Adds up frames until a wait and starts again there. Samples of 5, two waits, then samples of 3
// give 5 and 3: the second wait finds no frames and adds no empty flight.
std::vector<std::uint64_t> flightLengths(const Flight& flight) {
  std::vector<std::uint64_t> lengths;
  std::uint64_t frames = 0;
  for (const FlightStep& step : flight.steps) {
    if (const Samples* samples = std::get_if<Samples>(&step)) {
      if (samples->sample.scanByte != 0) frames += samples->count;
    } else if (std::holds_alternative<Wait>(step) && frames > 0) {
      lengths.push_back(frames);
      frames = 0;
    }
  }
  // A recording can end in mid-flight, with no wait to close the last one.
  if (frames > 0) lengths.push_back(frames);
  return lengths;
}

// The whole header goes out in a single call, six lines at once, in the order readFlight asks for
// them. For it to be read back, the version must be non-empty and free of control characters, and
// the frame time within the reader's limits.
FlightWriter::FlightWriter(const FlightHeader& header, Output output) : output_(std::move(output)) {
  std::string text = std::string(magic) + std::to_string(flightFormat) + "\n";
  text += "version " + header.programVersion + "\n";
  text += "frame_ns " + std::to_string(header.frame_ns) + "\n";
  text += "start ";
  appendHex(text, header.startScanByte);
  text += "\ninput ";
  text += header.inputRedirected ? "redirected" : "console";
  text += "\noutput ";
  text += header.outputRedirected ? "redirected" : "console";
  text += "\n";
  output_(text);
}

// Like the other recording calls, this first writes out what is held of another kind. So frames, a
// wait and input bytes are never held together, and the text keeps the order of the calls.
void FlightWriter::sample(const Sample& sample) {
  flushWait();
  flushInput();
  emptyPolls_ = 0;
  // Must come before the run is compared: when letterOf gives an old letter a new meaning, it
  // writes the frames held and ends the run, so the new sample cannot join a run of the old one.
  const char letter = letterOf(sample);
  if (runLetter_ == letter && runCount_ < longestHeldRun) {
    ++runCount_;
    return;
  }
  // A run that reached the longest held back ends its line
  const bool full = runCount_ == longestHeldRun;
  // This resets runCount_, which is why full is worked out first. The 1001st equal sample thus
  // ends the line with "a1000" and begins a new run of 1.
  closeRun();
  if (full || frames_.size() >= lineLength) flushFrames();
  runLetter_ = letter;
  runCount_ = 1;
}

// A poll that brought nothing is only counted and writes nothing, so it does not end the run or
// wait being held. The count goes out with the next strokes; a sample or input in between sets it
// back to 0.
void FlightWriter::poll(std::span<const KeyStroke> strokes) {
  if (strokes.empty()) {
    ++emptyPolls_;
    return;
  }
  flushFrames();
  flushWait();
  flushInput();
  output_("p " + std::to_string(emptyPolls_) + strokesText(strokes) + "\n");
  emptyPolls_ = 0;
}

void FlightWriter::waited(std::int64_t wait_ms) {
  flushFrames();
  flushInput();
  // Waits with no other line between them add up to one 'w' line, and a negative time counts as 0.
  // The optional tells a wait of 0, which is still written, from no wait at all.
  wait_ms_ = wait_ms_.value_or(0) + std::max<std::int64_t>(0, wait_ms);
}

// Gathers equal bytes into a run; one at the longest length is closed, and the same byte then
// starts another.
void FlightWriter::inputByte(std::uint8_t byte) {
  flushFrames();
  flushWait();
  emptyPolls_ = 0;
  if (inputRunByte_ == byte && inputRunCount_ < longestInputRun) {
    ++inputRunCount_;
    return;
  }
  closeInputRun();
  inputRunByte_ = byte;
  inputRunCount_ = 1;
}

void FlightWriter::inputEnd() {
  flushFrames();
  flushWait();
  flushInput();
  emptyPolls_ = 0;
  output_("i end\n");
}

void FlightWriter::flush() {
  flushFrames();
  flushWait();
  flushInput();
}

// Everything held must go out first, since the reader lets no step follow the 'end' line. Without
// this call the recording reads as cut short. The reader takes a status from 0 to 255.
void FlightWriter::end(int status) {
  flush();
  output_("end " + std::to_string(status) + "\n");
}

// Moves the run into the line without writing it: a run of 3 of letter a adds "a3", a run of 1
// just "a". Does nothing when no run is open, so it can be called at any time.
void FlightWriter::closeRun() {
  if (!runLetter_) return;
  frames_ += *runLetter_;
  if (runCount_ > 1) frames_ += std::to_string(runCount_);
  runLetter_.reset();
  runCount_ = 0;
}

void FlightWriter::flushFrames() {
  closeRun();
  if (frames_.empty()) return;
  output_("f " + frames_ + "\n");
  frames_.clear();
}

void FlightWriter::flushWait() {
  if (!wait_ms_) return;
  output_("w " + std::to_string(*wait_ms_) + "\n");
  wait_ms_.reset();
}

// Moves the run of bytes into the line. The bytes 68 69 0a 0a 0a 0a come out as "i 6869 0ax4": the
// first two share a word, the run of four gets its own.
void FlightWriter::closeInputRun() {
  if (!inputRunByte_) return;
  // Short runs read better as the bytes themselves
  if (inputRunCount_ >= 4) {
    inputLine_ += ' ';
    appendHex(inputLine_, *inputRunByte_);
    inputLine_ += 'x' + std::to_string(inputRunCount_);
    inputLiteral_ = false;
  } else {
    // A short run joins the word before it if that is plain bytes too; after an HHxN word it needs
    // a space, or its digits would run into the count.
    if (!inputLiteral_) inputLine_ += ' ';
    for (std::uint32_t time = 0; time < inputRunCount_; ++time) appendHex(inputLine_, *inputRunByte_);
    inputLiteral_ = true;
  }
  // Must come before the flush below: flushInput calls back into this method, and the empty run is
  // what makes that call return at once. The count can stay, as it means nothing without a byte.
  inputRunByte_.reset();
  if (inputLine_.size() >= lineLength) flushInput();
}

void FlightWriter::flushInput() {
  closeInputRun();
  if (inputLine_.empty()) return;
  output_("i" + inputLine_ + "\n");
  inputLine_.clear();
  inputLiteral_ = false;
}

// Finds the letter of a sample, writing a 'd' line first if it has none. The line goes out at
// once, perhaps ahead of frames still held; that is harmless, as those use other letters or were
// flushed below.
char FlightWriter::letterOf(const Sample& sample) {
  // Grows with each call, so no two letters share a last use and the oldest is never in doubt.
  ++uses_;
  auto known =
      std::find_if(letters_.begin(), letters_.end(), [&](const Letter& l) { return l.sample == sample; });
  if (known != letters_.end()) {
    known->lastUse = uses_;
    return known->letter;
  }
  // A new sample takes the next free letter, or the one used longest ago
  Letter* slot = nullptr;
  if (letters_.size() < letterAlphabet.size()) {
    slot = &letters_.emplace_back(Letter{letterAlphabet[letters_.size()], {}, 0});
  } else {
    // Reached from the 53rd distinct sample on. If the sample that lost its letter comes back, it
    // is defined again.
    slot = &*std::min_element(letters_.begin(), letters_.end(),
                              [](const Letter& a, const Letter& b) { return a.lastUse < b.lastUse; });
    // The frames held back may use the letter's old sample
    flushFrames();
  }
  slot->sample = sample;
  slot->lastUse = uses_;
  // The definition goes before the frames that use it
  std::string definition = "d ";
  definition += slot->letter;
  definition += ' ';
  appendHex(definition, sample.scanByte);
  definition += strokesText(sample.strokes);
  output_(definition + "\n");
  return slot->letter;
}

}  // namespace cavedart::platform::recording
