#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recordings/flight.hpp"

namespace cavedart::platform::recording {

// Writes a recording as the game goes, one complete line at a time: runs of the same sample become one
// letter and a count, each distinct sample is defined once as a letter, and a key stroke and wait that
// come again and again (a key held, or a flood of typing at the prompt) become one `again` line, as the
// same stroke in a row becomes one word with a count. What it writes stays under longestRecording_bytes
// and each sample or poll within mostStrokes: past either it writes nothing more but the `end` line,
// and the recording stops there.
class FlightWriter {
 public:
  using Output = std::function<void(std::string_view line)>;

  FlightWriter(const FlightHeader& header, Output output);

  void sample(const Sample& sample);
  void poll(std::span<const KeyStroke> strokes);  // none: one more poll that brought nothing
  void waited(std::int64_t wait_ms);
  void inputByte(std::uint8_t byte);
  void inputEnd();
  // Writes whatever is still held back, so the output so far is every step so far.
  void flush();
  // The last line; nothing may follow it.
  void end(int status);
  // It has stopped short, as the recording would have grown past what a reader takes.
  bool full() const { return full_; }

 private:
  // Everything held back that comes before a line of another kind.
  void closeRun();
  void flushFrames();
  void flushPolls();
  void closePair();
  void flushRepeats();
  void flushInput();
  void closeInputRun();
  char letterOf(const Sample& sample);
  void tooManyStrokes();
  void write(std::string_view line);

  Output output_;
  std::size_t written_bytes_ = 0;
  bool full_ = false;
  std::string frames_;  // the line of frames being gathered
  std::optional<char> runLetter_;
  std::uint32_t runCount_ = 0;
  std::uint32_t emptyPolls_ = 0;
  // A `p` line and the wait after it, held back until it is known whether they are the last ones again
  std::optional<std::string> heldPoll_;
  std::optional<std::int64_t> wait_ms_;
  std::optional<std::string> lastPair_;  // the `p` and `w` lines just written, which `again` repeats
  std::uint32_t repeats_ = 0;
  std::string inputLine_;
  bool inputLiteral_ = false;  // the line's last word is bytes that more bytes may join
  std::optional<std::uint8_t> inputRunByte_;
  std::uint32_t inputRunCount_ = 0;
  struct Letter {
    char letter;
    Sample sample;
    std::uint64_t lastUse;
  };
  std::vector<Letter> letters_;
  std::uint64_t uses_ = 0;
};

}  // namespace cavedart::platform::recording
