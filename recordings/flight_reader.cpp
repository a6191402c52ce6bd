#include "recordings/flight_reader.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "recordings/flight_words.hpp"

namespace cavedart::platform::recording {

using namespace words;

namespace {

constexpr std::uint64_t mostCount = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t longestFrame_ns = 1'000'000'000;
constexpr std::int64_t shortestFrame_ns = 1'000'000;
constexpr std::string_view cutShort = "the recording stops before its 'end' line: it was cut short";
constexpr std::string_view cutInLine = "the recording stops inside this line: it was cut short";

std::uint32_t countIn(std::string_view word, std::uint64_t least, std::string_view what) {
  return static_cast<std::uint32_t>(numberIn(word, least, mostCount, what));
}

// The next line, which must be whole.
std::optional<std::string_view> wholeLine(Lines& lines) {
  std::optional<std::string_view> line = lines.next();
  if (line && lines.cut()) throw Malformed{std::string(cutInLine)};
  return line;
}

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
  throw Malformed{"'" + std::string(key) + "' is 'console' or 'redirected', not " + quoted(value)};
}

}  // namespace

// Reads the body a step at a time, keeping only what the step reached needs: the letters defined, the
// rest of a line of frames or of input bytes, and the last poll and wait, which an `again` line repeats.
class FlightSteps::Walk {
 public:
  // Without `repeats`, the steps an `again` line repeats are passed over: they make no frame, and
  // their count could make a walk that only checks or counts frames take all but for ever.
  Walk(std::string_view body, int linesBefore, bool repeats) : lines_(body, linesBefore), repeats_(repeats) {}

  // To the next step; false at the `end` line. A line that is wrong throws.
  bool advance();
  const FlightStep& step() const;
  // What the step counts for in a flight's length, without making it whole
  std::uint64_t frames() const { return kind_ == Kind::samples && sample_->scanByte != 0 ? count_ : 0; }
  bool waits() const { return kind_ == Kind::wait; }
  int line() const { return line_; }
  int endStatus() const { return endStatus_; }
  // After the `end` line: nothing, or an empty line, may follow.
  void checkNothingFollows() {
    if (std::optional<std::string_view> after = lines_.next(); after && !after->empty()) {
      throw Malformed{"nothing may follow the 'end' line"};
    }
  }
  int lineRead() const { return lines_.number(); }

 private:
  enum class Kind { samples, poll, wait, inputBytes, inputEnd };
  enum class Before { other, poll, pair };  // what the lines just before were, for `again`
  enum class Line { noStep, step, end };

  Line readLine(std::string_view line);
  void define(Words& words);
  void poll(Words& words);
  bool input(Words& words);
  void nextFrames();
  bool nextInput();
  void nextRepeat();

  Lines lines_;
  bool repeats_;
  int line_ = 0;
  std::array<std::optional<Sample>, 256> letters_{};
  std::string_view frames_;          // of the line of frames being read
  std::optional<Words> inputWords_;  // of the line of input bytes being read
  std::string_view inputLiteral_;    // bytes of its word being read, in hex digits
  Before before_ = Before::other;
  std::uint32_t repeatsLeft_ = 0;  // of the poll and wait that an `again` line repeats
  bool repeatWaitNext_ = false;
  int endStatus_ = 0;

  // The step reached, made whole only when asked for, so that a walk that only checks copies nothing.
  Kind kind_ = Kind::inputEnd;
  const Sample* sample_ = nullptr;
  std::uint32_t count_ = 1;
  std::uint8_t byte_ = 0;
  Poll poll_;                 // of the last `p` line
  std::int64_t wait_ms_ = 0;  // of the last `w` line
  mutable std::optional<FlightStep> step_;
};

bool FlightSteps::Walk::advance() {
  step_.reset();
  for (;;) {
    if (!frames_.empty()) {
      nextFrames();
      return true;
    }
    if (inputWords_ && nextInput()) return true;
    if (repeatsLeft_ > 0) {
      nextRepeat();
      return true;
    }
    std::optional<std::string_view> line = wholeLine(lines_);
    line_ = lines_.number();
    if (!line) throw Malformed{std::string(cutShort)};
    switch (readLine(*line)) {
      case Line::noStep:
        break;
      case Line::step:
        return true;
      case Line::end:
        return false;
    }
  }
}

FlightSteps::Walk::Line FlightSteps::Walk::readLine(std::string_view line) {
  Words words(line);
  std::optional<std::string_view> kind = words.next();
  if (!kind) throw Malformed{"an empty line"};
  const Before before = std::exchange(before_, Before::other);
  if (*kind == "d") {
    define(words);
    return Line::noStep;
  }
  if (*kind == "f") {
    std::optional<std::string_view> codes = words.next();
    if (!codes || words.more()) throw Malformed{"'f' takes one word of frame letters and counts"};
    frames_ = *codes;
    return Line::noStep;
  }
  if (*kind == "p") {
    poll(words);
    before_ = Before::poll;
    kind_ = Kind::poll;
    return Line::step;
  }
  if (*kind == "w") {
    std::optional<std::string_view> wait = words.next();
    if (!wait || words.more()) throw Malformed{"'w' takes one number, the milliseconds waited"};
    wait_ms_ = static_cast<std::int64_t>(numberIn(*wait, 0, longestWait_ms, "a wait in milliseconds"));
    if (before == Before::poll) before_ = Before::pair;
    kind_ = Kind::wait;
    return Line::step;
  }
  if (*kind == "again") {
    std::optional<std::string_view> times = words.next();
    if (!times || words.more())
      throw Malformed{"'again' takes one number, the times the two lines before come again"};
    if (before != Before::pair)
      throw Malformed{"'again' follows a 'p' line and its 'w' line, or another 'again'"};
    const std::uint32_t count = countIn(*times, 1, "a count of times");
    if (repeats_) repeatsLeft_ = count;
    before_ = Before::pair;
    return Line::noStep;
  }
  if (*kind == "i") {
    return input(words) ? Line::step : Line::noStep;
  }
  if (*kind == "end") {
    std::optional<std::string_view> status = words.next();
    if (!status || words.more()) throw Malformed{"'end' takes one number, the exit status"};
    endStatus_ = static_cast<int>(numberIn(*status, 0, 255, "an exit status"));
    return Line::end;
  }
  throw Malformed{quoted(*kind) + " begins no line of a recording"};
}

void FlightSteps::Walk::define(Words& words) {
  std::optional<std::string_view> letter = words.next();
  std::optional<std::string_view> byte = words.next();
  if (!letter || !byte || letter->size() != 1 ||
      letterAlphabet.find((*letter)[0]) == std::string_view::npos) {
    throw Malformed{"'d' takes a letter, a scan byte and the key strokes of the sample"};
  }
  Sample sample{scanByteIn(*byte), {}};
  while (std::optional<std::string_view> stroke = words.next()) addStrokesIn(*stroke, sample.strokes);
  letters_[static_cast<unsigned char>((*letter)[0])] = std::move(sample);
}

void FlightSteps::Walk::poll(Words& words) {
  std::optional<std::string_view> empty = words.next();
  if (!empty || !words.more()) throw Malformed{"'p' takes the polls that brought nothing, then key strokes"};
  poll_.emptyPolls = countIn(*empty, 0, "a count of polls");
  poll_.strokes.clear();
  while (std::optional<std::string_view> stroke = words.next()) addStrokesIn(*stroke, poll_.strokes);
}

bool FlightSteps::Walk::input(Words& words) {
  if (!words.more()) throw Malformed{"'i' takes bytes of standard input, or 'end'"};
  Words ahead = words;
  if (ahead.next() == "end" && !ahead.more()) {
    kind_ = Kind::inputEnd;
    return true;
  }
  inputWords_ = words;
  return false;
}

void FlightSteps::Walk::nextFrames() {
  const char letter = frames_.front();
  const std::optional<Sample>& sample = letters_[static_cast<unsigned char>(letter)];
  if (!sample)
    throw Malformed{"the frame letter " + quoted(frames_.substr(0, 1)) + " is defined by no 'd' line above"};
  const std::size_t digits =
      std::find_if(frames_.begin() + 1, frames_.end(), [](char c) { return c < '0' || c > '9'; }) -
      frames_.begin();
  count_ = digits > 1 ? countIn(frames_.substr(1, digits - 1), 1, "a count of frames") : 1;
  frames_.remove_prefix(digits);
  kind_ = Kind::samples;
  sample_ = &*sample;
}

bool FlightSteps::Walk::nextInput() {
  if (inputLiteral_.empty()) {
    std::optional<std::string_view> word = inputWords_->next();
    if (!word) {
      inputWords_.reset();
      return false;
    }
    kind_ = Kind::inputBytes;
    if (std::size_t times = word->find('x'); times != std::string_view::npos) {
      std::optional<std::uint8_t> byte = hexByte(word->substr(0, times));
      if (!byte) throw Malformed{quoted(*word) + " is not a run of input bytes (HHxN)"};
      byte_ = *byte;
      count_ = countIn(word->substr(times + 1), 1, "a count of bytes");
      return true;
    }
    // The whole word is checked at once, so that a wrong one is said before any of its bytes is used
    const bool hex = std::all_of(word->begin(), word->end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!hex || word->size() % 2 != 0) throw Malformed{quoted(*word) + " is not bytes in hex digits"};
    inputLiteral_ = *word;
  }
  kind_ = Kind::inputBytes;
  byte_ = *hexByte(inputLiteral_.substr(0, 2));
  count_ = 1;
  inputLiteral_.remove_prefix(2);
  return true;
}

void FlightSteps::Walk::nextRepeat() {
  if (repeatWaitNext_) {
    kind_ = Kind::wait;
    --repeatsLeft_;
  } else {
    kind_ = Kind::poll;
  }
  repeatWaitNext_ = !repeatWaitNext_;
}

const FlightStep& FlightSteps::Walk::step() const {
  if (step_) return *step_;
  switch (kind_) {
    case Kind::samples:
      return step_.emplace(Samples{*sample_, count_});
    case Kind::poll:
      return step_.emplace(poll_);
    case Kind::wait:
      return step_.emplace(Wait{wait_ms_});
    case Kind::inputBytes:
      return step_.emplace(InputBytes{byte_, count_});
    case Kind::inputEnd:
      break;
  }
  return step_.emplace(InputEnd{});
}

std::variant<Flight, FlightProblem> readFlight(std::string_view text) {
  if (text.size() > longestRecording_bytes) {
    const auto line = 1 + std::count(text.begin(), text.begin() + longestRecording_bytes, '\n');
    return FlightProblem{static_cast<int>(line), "the recording goes on past " +
                                                     std::to_string(longestRecording_bytes) +
                                                     " bytes, the most one may hold"};
  }
  if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
  Lines lines(text);
  Flight flight;
  try {
    std::optional<std::string_view> first = lines.next();
    if (!first || !first->starts_with(magic)) throw Malformed{"this is not a cavedart flight recording"};
    if (lines.cut() && first->find('\r') != std::string_view::npos) {
      throw Malformed{"its lines end in a carriage return alone, where a recording's end in a line feed"};
    }
    if (lines.cut()) throw Malformed{std::string(cutInLine)};
    const auto format =
        numberIn(first->substr(magic.size()), 1, std::numeric_limits<int>::max(), "a format number");
    if (format > flightFormat) {
      throw Malformed{"a recording of format " + std::to_string(format) +
                      ", newer than this program reads (" + std::to_string(flightFormat) + ")"};
    }
    flight.header.programVersion = versionIn(wholeLine(lines));
    flight.header.frame_ns =
        static_cast<std::int64_t>(numberIn(headerValue(wholeLine(lines), "frame_ns"), shortestFrame_ns,
                                           longestFrame_ns, "a frame time in nanoseconds"));
    flight.header.startScanByte = scanByteIn(headerValue(wholeLine(lines), "start"));
    flight.header.inputRedirected = redirectionIn(wholeLine(lines), "input");
    flight.header.outputRedirected = redirectionIn(wholeLine(lines), "output");
  } catch (const Malformed& malformed) {
    return FlightProblem{lines.number(), malformed.message};
  }
  flight.body_ = std::string(lines.rest());
  flight.linesBefore_ = lines.number();
  FlightSteps::Walk walk(flight.body_, flight.linesBefore_, false);
  try {
    while (walk.advance()) {
    }
    walk.checkNothingFollows();
  } catch (const Malformed& malformed) {
    return FlightProblem{walk.lineRead(), malformed.message};
  }
  flight.endStatus = walk.endStatus();
  return flight;
}

FlightSteps::FlightSteps(const Flight& flight)
    : walk_(std::make_unique<Walk>(flight.body_, flight.linesBefore_, true)) {
  advance();
}

FlightSteps::FlightSteps(FlightSteps&&) noexcept = default;
FlightSteps& FlightSteps::operator=(FlightSteps&&) noexcept = default;
FlightSteps::~FlightSteps() = default;

const FlightStep* FlightSteps::current() const {
  return walk_ ? &walk_->step() : nullptr;
}

int FlightSteps::line() const {
  return walk_ ? walk_->line() : 0;
}

void FlightSteps::advance() {
  if (!walk_) return;
  try {
    if (walk_->advance()) return;
  } catch (const Malformed&) {
    // Only a flight made without readFlight, whose text is empty, gets here
  }
  walk_.reset();
}

std::vector<std::uint64_t> flightLengths(const Flight& flight) {
  std::vector<std::uint64_t> lengths;
  std::uint64_t frames = 0;
  FlightSteps::Walk walk(flight.body_, flight.linesBefore_, false);
  try {
    while (walk.advance()) {
      frames += walk.frames();
      if (walk.waits() && frames > 0) {
        lengths.push_back(frames);
        frames = 0;
      }
    }
  } catch (const Malformed&) {
    // Only a flight made without readFlight, whose text is empty, gets here
  }
  if (frames > 0) lengths.push_back(frames);
  return lengths;
}

}  // namespace cavedart::platform::recording
