/*
 * Numbers each scan byte as it comes and keeps the newest in a ring, while tables by key hold the
 * numbers of its last make and press. At a sample these are compared with delivered_, the last
 * number handed on, to choose where the bytes stop.
 */
#include "keyboard/pc_keyboard/input_queue.hpp"

#include <algorithm>

namespace cavedart::platform {
namespace {

constexpr std::uint8_t extendedPrefix = 0xE0;
constexpr std::uint8_t pausePrefix = 0xE1;
constexpr std::uint8_t breakBit = 0x80;

}  // namespace

void InputQueue::scanByte(std::uint8_t byte) {
  ring_[received_ % scanByteCapacity] = byte;
  ++received_;
  if (byte == extendedPrefix) {
    extendedNext_ = true;
    return;
  }
  // Plain 0x48 uses slot 0x48, and 0x48 after 0xE0 uses slot 0xC8.
  std::size_t key = (byte & ~breakBit) | (extendedNext_ ? breakBit : 0);
  extendedNext_ = false;
  if (byte == pausePrefix) return;
  newestKey_ = key;
  newestIsBreak_ = (byte & breakBit) != 0;
  if (newestIsBreak_) {
    down_.reset(key);
    return;
  }
  if (!down_.test(key)) lastPress_[key] = received_;
  down_.set(key);
  lastMake_[key] = received_;
}

void InputQueue::keyStroke(const KeyStroke& stroke) {
  if (strokes_.size() < strokeCapacity) strokes_.push_back(stroke);
}

void InputQueue::deliverStrokes(KeyboardSink& sink) {
  for (const KeyStroke& stroke : strokes_) sink.keyStroke(stroke);
  strokes_.clear();
}

void InputQueue::deliverAtSample(KeyboardSink& sink) {
  deliverStrokes(sink);
  std::uint64_t last = received_;
  // With delivered_ at 4, a make as byte 5 and its break as byte 6, this sample ends at 5 and the
  // next one sends 6.
  if (newestIsBreak_ && lastPress_[newestKey_] > delivered_) last = lastMake_[newestKey_];
  // After 100 bytes this is 36: the ring holds bytes 37 to 100.
  std::uint64_t kept = received_ - std::min<std::uint64_t>(received_, scanByteCapacity);
  std::uint64_t first = std::max(delivered_, kept);
  if (last <= first && last > delivered_) {
    // The make went by with the flood after it: the sample still sees it.
    if (newestKey_ & breakBit) sink.scanByte(extendedPrefix);
    sink.scanByte(static_cast<std::uint8_t>(newestKey_ & ~breakBit));
  }
  for (std::uint64_t number = first + 1; number <= last; ++number)
    sink.scanByte(ring_[(number - 1) % scanByteCapacity]);
  delivered_ = std::max(delivered_, last);
}

bool InputQueue::pressedSinceSample(std::uint8_t make) const {
  return lastPress_[make] > delivered_;
}

}  // namespace cavedart::platform
