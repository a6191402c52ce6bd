#include "hosts/window/x11/last_words.hpp"

#include <utility>

namespace cavedart::platform::window {
namespace {

std::function<void(int)> lastWordsToSay;

}  // namespace

void setLastWords(std::function<void(int exitStatus)> lastWords) {
  lastWordsToSay = std::move(lastWords);
}

void sayLastWords(int exitStatus) {
  // Taken first: last words that meet the X server again end the program without saying them twice.
  std::function<void(int)> lastWords = std::exchange(lastWordsToSay, nullptr);
  if (lastWords) lastWords(exitStatus);
}

}  // namespace cavedart::platform::window
