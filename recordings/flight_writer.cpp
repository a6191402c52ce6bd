#include "recordings/flight_writer.hpp"

#include <algorithm>
#include <utility>

#include "recordings/flight_words.hpp"

namespace cavedart::platform::recording {
namespace {

using namespace words;

// A run this long ends its line, so no more than about a minute of play is ever held back unwritten.
constexpr std::uint32_t longestHeldRun = 1000;
constexpr std::size_t lineLength = 64;
constexpr std::uint32_t longestInputRun = 1'000'000;
// Room kept for the `end` line however full the recording gets.
constexpr std::size_t endLine_bytes = sizeof("end 255\n") - 1;

std::string strokesText(std::span<const KeyStroke> strokes) {
  std::string text;
  appendStrokes(text, strokes);
  return text;
}

}  // namespace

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
  write(text);
}

void FlightWriter::sample(const Sample& sample) {
  if (sample.strokes.size() > mostStrokes) return tooManyStrokes();
  flushPolls();
  flushInput();
  emptyPolls_ = 0;
  const char letter = letterOf(sample);
  if (runLetter_ == letter && runCount_ < longestHeldRun) {
    ++runCount_;
    return;
  }
  // A run that reached the longest held back ends its line
  const bool full = runCount_ == longestHeldRun;
  closeRun();
  if (full || frames_.size() >= lineLength) flushFrames();
  runLetter_ = letter;
  runCount_ = 1;
}

void FlightWriter::poll(std::span<const KeyStroke> strokes) {
  if (strokes.empty()) {
    ++emptyPolls_;
    return;
  }
  if (strokes.size() > mostStrokes) return tooManyStrokes();
  flushFrames();
  flushInput();
  closePair();
  heldPoll_ = "p " + std::to_string(emptyPolls_) + strokesText(strokes) + "\n";
  emptyPolls_ = 0;
}

void FlightWriter::waited(std::int64_t wait_ms) {
  flushFrames();
  flushInput();
  // Each is at most the longest wait, so the sum cannot overflow before it is cut to that
  wait_ms_ =
      std::min(wait_ms_.value_or(0) + std::clamp<std::int64_t>(wait_ms, 0, longestWait_ms), longestWait_ms);
}

void FlightWriter::inputByte(std::uint8_t byte) {
  flushFrames();
  flushPolls();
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
  flushPolls();
  flushInput();
  emptyPolls_ = 0;
  write("i end\n");
}

void FlightWriter::flush() {
  flushFrames();
  closePair();
  flushRepeats();
  flushInput();
}

void FlightWriter::end(int status) {
  flush();
  const std::string line = "end " + std::to_string(status) + "\n";
  output_(line);
  written_bytes_ += line.size();
}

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
  write("f " + frames_ + "\n");
  frames_.clear();
}

// Before a line of another kind: an `again` line may only follow the `p` and `w` lines it repeats.
void FlightWriter::flushPolls() {
  closePair();
  flushRepeats();
  lastPair_.reset();
}

void FlightWriter::closePair() {
  if (heldPoll_ && wait_ms_) {
    std::string pair = *heldPoll_ + "w " + std::to_string(*wait_ms_) + "\n";
    if (pair == lastPair_) {
      if (repeats_ == longestHeldRun) flushRepeats();
      ++repeats_;
    } else {
      flushRepeats();
      write(pair);
      lastPair_ = std::move(pair);
    }
  } else if (heldPoll_ || wait_ms_) {
    flushRepeats();
    lastPair_.reset();
    if (heldPoll_) write(*heldPoll_);
    if (wait_ms_) write("w " + std::to_string(*wait_ms_) + "\n");
  }
  heldPoll_.reset();
  wait_ms_.reset();
}

void FlightWriter::flushRepeats() {
  if (repeats_ == 0) return;
  write("again " + std::to_string(repeats_) + "\n");
  repeats_ = 0;
}

void FlightWriter::closeInputRun() {
  if (!inputRunByte_) return;
  // Short runs read better as the bytes themselves
  if (inputRunCount_ >= 4) {
    inputLine_ += ' ';
    appendHex(inputLine_, *inputRunByte_);
    inputLine_ += 'x' + std::to_string(inputRunCount_);
    inputLiteral_ = false;
  } else {
    if (!inputLiteral_) inputLine_ += ' ';
    for (std::uint32_t time = 0; time < inputRunCount_; ++time) appendHex(inputLine_, *inputRunByte_);
    inputLiteral_ = true;
  }
  inputRunByte_.reset();
  if (inputLine_.size() >= lineLength) flushInput();
}

void FlightWriter::flushInput() {
  closeInputRun();
  if (inputLine_.empty()) return;
  write("i" + inputLine_ + "\n");
  inputLine_.clear();
  inputLiteral_ = false;
}

char FlightWriter::letterOf(const Sample& sample) {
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
  write(definition + "\n");
  return slot->letter;
}

// More than the keyboard's queue hands over, which no host does: the recording stops before it, as no
// reader would take it.
void FlightWriter::tooManyStrokes() {
  flush();
  full_ = true;
}

void FlightWriter::write(std::string_view line) {
  // Once a line is left out, every later one is too: the recording stops there, whole
  if (full_ || written_bytes_ + line.size() > longestRecording_bytes - endLine_bytes) {
    full_ = true;
    return;
  }
  output_(line);
  written_bytes_ += line.size();
}

}  // namespace cavedart::platform::recording
