/*
 * Holds decoded scan bytes and key events between polls and decides how much one sample hands
 * over. Key events leave in full at either kind of poll, while scan bytes leave at samples alone,
 * cut by bytesForSample so that a quick tap still ends on its make.
 */
#include "platform/pc_keyboard/input_queue.hpp"

#include <algorithm>

namespace cavedart::platform {
namespace {

constexpr std::uint8_t extendedPrefix = 0xE0;

bool isBreak(std::uint8_t byte) {
  return byte >= 0x80 && byte != extendedPrefix && byte != 0xE1;
}

bool extendedAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  return index > 0 && bytes[index - 1] == extendedPrefix;
}

// How many bytes the sample may see: up to the make of a key that was pressed and released since.
std::size_t bytesForSample(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || !isBreak(bytes.back())) return bytes.size();
  std::size_t breakIndex = bytes.size() - 1;
  bool extended = extendedAt(bytes, breakIndex);
  std::uint8_t make = bytes.back() & 0x7F;
  // Searching backwards finds the latest make with the same prefix state: 1E 9E hands over 1E and
  // keeps 9E, which matches nothing at the next sample and then goes through.
  for (std::size_t i = breakIndex - (extended ? 1 : 0); i-- > 0;) {
    if (bytes[i] == make && extendedAt(bytes, i) == extended) return i + 1;
  }
  return bytes.size();
}

}  // namespace

void InputQueue::deliverStrokes(KeyboardSink& sink) {
  for (const KeyStroke& stroke : strokes_) sink.keyStroke(stroke);
  strokes_.clear();
}

void InputQueue::deliverAtSample(KeyboardSink& sink) {
  deliverStrokes(sink);
  std::size_t count = bytesForSample(scanBytes_);
  for (std::size_t i = 0; i < count; ++i) sink.scanByte(scanBytes_[i]);
  scanBytes_.erase(scanBytes_.begin(), scanBytes_.begin() + static_cast<std::ptrdiff_t>(count));
}

bool InputQueue::holdsScanByte(std::uint8_t byte) const {
  return std::find(scanBytes_.begin(), scanBytes_.end(), byte) != scanBytes_.end();
}

}  // namespace cavedart::platform
