#include "recordings/flight_recorder.hpp"

#include <chrono>
#include <utility>

namespace cavedart::platform::recording {

void FlightRecorder::Tee::scanByte(std::uint8_t byte) {
  lastScanByte_ = byte;
  sink_.scanByte(byte);
}

void FlightRecorder::Tee::keyStroke(const KeyStroke& stroke) {
  strokes.push_back(stroke);
  sink_.keyStroke(stroke);
}

FlightHeader FlightRecorder::headerOf(const KeyboardDevice& keyboard, const StandardStreams& streams,
                                      std::string programVersion, Nanoseconds frameTime) {
  return FlightHeader{.programVersion = std::move(programVersion),
                      .frameTime = frameTime,
                      .startScanByte = keyboard.startScanByte(),
                      .inputRedirected = !streams.inputIsConsole(),
                      .outputRedirected = !streams.outputIsConsole()};
}

FlightRecorder::FlightRecorder(KeyboardDevice& keyboard, StandardStreams& streams, const FlightHeader& header,
                               Clock now, FlightWriter::Output output, std::size_t mostHeld_bytes)
    : keyboard_(keyboard),
      streams_(streams),
      now_(std::move(now)),
      output_(std::move(output)),
      mostHeld_bytes_(mostHeld_bytes),
      writer_(header, [this](std::string_view line) { append(line); }),
      lastScanByte_(keyboard.startScanByte()) {}

void FlightRecorder::append(std::string_view line) {
  if (finished_) return;
  if (output_) output_(line);
  if (!heldWhole_) return;
  if (held_.size() + line.size() > mostHeld_bytes_) {
    // From here on no flight can be kept but the longest so far, if it has ended already
    heldWhole_ = false;
    held_.resize(bestCut_.value_or(0));
    held_.shrink_to_fit();
    return;
  }
  held_ += line;
}

void FlightRecorder::bestIsAllSoFar() {
  if (heldWhole_) return;
  bestTooLong_ = true;
  held_.clear();
  held_.shrink_to_fit();
}

void FlightRecorder::poll(KeyboardSink& sink) {
  Tee tee(sink, lastScanByte_);
  keyboard_.poll(tee);
  writer_.poll(tee.strokes);
}

void FlightRecorder::pollAtSample(KeyboardSink& sink) {
  Tee tee(sink, lastScanByte_);
  keyboard_.pollAtSample(tee);
  if (cutPending_) {
    // Flown on: the longest flight's recording ends before this sample, with its prompt
    writer_.flush();
    bestIsAllSoFar();
    bestCut_ = held_.size();
    cutPending_ = false;
  }
  writer_.sample(Sample{lastScanByte_, std::move(tee.strokes)});
  // A sample of 0 makes no frame: the game samples again at once
  if (lastScanByte_ != 0) ++flight_frames_;
}

void FlightRecorder::waitForInput() {
  const Nanoseconds start = now_();
  keyboard_.waitForInput();
  writer_.waited(std::chrono::duration_cast<std::chrono::milliseconds>(now_() - start).count());
  // Only a prompt waits: the flight before it has ended
  if (flight_frames_ > best_frames_) {
    best_frames_ = flight_frames_;
    cutPending_ = true;
  }
  flight_frames_ = 0;
}

std::optional<std::uint8_t> FlightRecorder::readInputByte() {
  std::optional<std::uint8_t> byte = streams_.readInputByte();
  if (byte) {
    writer_.inputByte(*byte);
  } else {
    writer_.inputEnd();
  }
  return byte;
}

void FlightRecorder::finish(int exitStatus) {
  if (finished_) return;
  // Ended in the longest flight or at the prompt after it: that flight's recording is the whole game
  if (flight_frames_ > best_frames_) best_frames_ = flight_frames_;
  const bool bestIsTheGame = flight_frames_ == best_frames_ || cutPending_;
  cutPending_ = false;
  writer_.end(exitStatus);
  if (bestIsTheGame) {
    bestIsAllSoFar();
    bestCut_.reset();
  }
  finished_ = true;
}

std::optional<std::string> FlightRecorder::longestFlightText() const {
  if (bestTooLong_) return std::nullopt;
  if (!bestCut_) return held_;
  return held_.substr(0, *bestCut_) + "end 0\n";
}

}  // namespace cavedart::platform::recording
