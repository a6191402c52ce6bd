#include "recordings/flight_replay.hpp"

#include <algorithm>
#include <string>

#include "platform/host_ended.hpp"

namespace cavedart::platform::recording {
namespace {

constexpr std::uint8_t escapeMake = 0x01;

const char* nameOf(const FlightStep& step) {
  if (std::holds_alternative<Samples>(step)) return "a sample of the scan byte";
  if (std::holds_alternative<Poll>(step)) return "key strokes at a poll";
  return "standard input";
}

// Bytes of standard input handed over between two looks at the host, which is a frame's worth at the
// least pace a host keeps, however fast the game reads them.
constexpr std::uint32_t inputBytesPerLook = 4096;

}  // namespace

void FlightReplay::EscapeWatch::scanByte(std::uint8_t byte) {
  if (byte == escapeMake) seen = true;
}

void FlightReplay::EscapeWatch::keyStroke(const KeyStroke& stroke) {
  if (stroke.scanCode == escapeMake && stroke.character == 0x1B) seen = true;
}

FlightReplay::FlightReplay(const Flight& flight, KeyboardDevice& keyboard, StandardStreams& streams)
    : flight_(flight), keyboard_(keyboard), streams_(streams), steps_(flight) {}

const FlightStep* FlightReplay::next() {
  while (const FlightStep* step = steps_.current()) {
    const Wait* wait = std::get_if<Wait>(step);
    if (wait == nullptr) return step;
    // Both are at most the longest wait: the sum cannot overflow, nor the nanoseconds of what it is cut to
    wait_ms_ = std::min(wait_ms_ + wait->wait_ms, longestWait_ms);
    waitPending_ = true;
    steps_.advance();
  }
  return nullptr;
}

void FlightReplay::advance() {
  steps_.advance();
  usedOfStep_ = 0;
  emptyPolls_ = 0;
}

void FlightReplay::stopIfAsked() {
  if (watch_.seen) throw HostEnded{0};
}

void FlightReplay::endOfRecording() const {
  throw HostEnded{flight_.endStatus};
}

void FlightReplay::mismatch(const char* asked) const {
  const FlightStep& step = *steps_.current();
  throw ReplayMismatch(steps_.line(), std::string("the game asked for ") + asked +
                                          " where the recording has " + nameOf(step) +
                                          ": it was recorded from another game");
}

void FlightReplay::poll(KeyboardSink& sink) {
  keyboard_.poll(watch_);
  stopIfAsked();
  const FlightStep* step = next();
  const Poll* poll = step == nullptr ? nullptr : std::get_if<Poll>(step);
  // Polls that brought nothing when recorded bring nothing now
  if (poll == nullptr || emptyPolls_ < poll->emptyPolls) {
    ++emptyPolls_;
    return;
  }
  for (const KeyStroke& stroke : poll->strokes) sink.keyStroke(stroke);
  advance();
}

void FlightReplay::pollAtSample(KeyboardSink& sink) {
  keyboard_.pollAtSample(watch_);
  stopIfAsked();
  const FlightStep* step = next();
  if (step == nullptr) endOfRecording();
  const Samples* samples = std::get_if<Samples>(step);
  if (samples == nullptr) mismatch("a sample of the scan byte");
  sink.scanByte(samples->sample.scanByte);
  for (const KeyStroke& stroke : samples->sample.strokes) sink.keyStroke(stroke);
  emptyPolls_ = 0;
  if (++usedOfStep_ == samples->count) advance();
}

void FlightReplay::waitForInput() {
  const FlightStep* step = next();
  // Only strokes at a poll can end a wait: anything else would leave the game waiting for ever
  if (step != nullptr && !std::holds_alternative<Poll>(*step)) mismatch("key strokes at a poll");
  // The recorded time, in frames of the recorded pace, each of which the host waits at its own pace;
  // at the end of the recording too, so the prompt a recording ends at stays as long as it did. A
  // recorded wait lasts a frame at least, so that the host shows what the player saw while waiting.
  std::int64_t frames = (wait_ms_ * 1'000'000 + flight_.header.frame_ns / 2) / flight_.header.frame_ns;
  if (waitPending_ && frames == 0) frames = 1;
  wait_ms_ = 0;
  waitPending_ = false;
  for (std::int64_t frame = 0; frame < frames; ++frame) {
    keyboard_.pollAtSample(watch_);
    stopIfAsked();
  }
  if (step == nullptr) endOfRecording();
}

std::optional<std::uint8_t> FlightReplay::readInputByte() {
  // A long run of bytes still lets Escape, a signal or a closed window end the replay
  if (++bytesSinceLook_ == inputBytesPerLook) {
    bytesSinceLook_ = 0;
    keyboard_.poll(watch_);
    stopIfAsked();
  }
  const FlightStep* step = next();
  if (step == nullptr) endOfRecording();
  if (std::holds_alternative<InputEnd>(*step)) {
    advance();
    return std::nullopt;
  }
  const InputBytes* bytes = std::get_if<InputBytes>(step);
  if (bytes == nullptr) mismatch("a byte of standard input");
  const std::uint8_t byte = bytes->byte;
  emptyPolls_ = 0;
  if (++usedOfStep_ == bytes->count) advance();
  return byte;
}

void FlightReplay::writeOutputByte(std::uint8_t byte) {
  if (!flight_.header.outputRedirected) {
    streams_.writeConsoleByte(byte);
  } else if (!streams_.outputIsConsole()) {
    streams_.writeOutputByte(byte);
  }
}

}  // namespace cavedart::platform::recording
