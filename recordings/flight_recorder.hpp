#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard_device.hpp"
#include "platform/standard_streams.hpp"
#include "recordings/flight_writer.hpp"

namespace cavedart::platform::recording {

// A host's keyboard and standard streams as the game uses them, with everything the game read from
// them written down as it goes to `output`: each sample's scan byte and key strokes, the strokes of
// every other poll, how long each wait for input took, and the bytes of redirected standard input.
// Of the recording it holds only what the longest flight's needs, and that up to `mostHeld_bytes`,
// however long the game and whatever is typed.
class FlightRecorder final : public KeyboardDevice, public StandardStreams {
 public:
  using Clock = std::function<std::int64_t()>;  // a steady clock, in milliseconds

  // Some fifteen hours of the busiest flight.
  static constexpr std::size_t defaultMostHeld_bytes = 1 << 20;

  FlightRecorder(KeyboardDevice& keyboard, StandardStreams& streams, const FlightHeader& header, Clock now_ms,
                 FlightWriter::Output output, std::size_t mostHeld_bytes = defaultMostHeld_bytes);

  std::uint8_t startScanByte() const override { return keyboard_.startScanByte(); }
  void poll(KeyboardSink& sink) override;
  void pollAtSample(KeyboardSink& sink) override;
  void waitForInput() override;

  bool inputIsConsole() const override { return streams_.inputIsConsole(); }
  bool outputIsConsole() const override { return streams_.outputIsConsole(); }
  std::optional<std::uint8_t> readInputByte() override;
  void writeOutputByte(std::uint8_t byte) override { streams_.writeOutputByte(byte); }

  // The last line, with the status the program ended with; nothing is recorded after it.
  void finish(int exitStatus);
  // Writes what the writer holds back, so that what went to the output is every step so far.
  void flush() {
    if (!finished_) writer_.flush();
  }

  // The frames of the longest flight of the game so far.
  std::uint64_t longestFlight() const { return best_frames_; }
  // The recording of the game up to the end of its longest flight and the prompt after it, as a
  // recording of its own, which ends with status 0 where the game flew on; none when that would be
  // longer than the most it holds.
  std::optional<std::string> longestFlightText() const;
  std::size_t mostHeld_bytes() const { return mostHeld_bytes_; }
  // The recording stopped short of what the game went on to read, at the most a recording may hold.
  bool recordingFull() const { return writer_.full(); }

  // The header of a recording made now on these.
  static FlightHeader headerOf(const KeyboardDevice& keyboard, const StandardStreams& streams,
                               std::string programVersion, std::int64_t frame_ns);

 private:
  // Gathers what a poll hands over, passing it on at once.
  class Tee final : public KeyboardSink {
   public:
    Tee(KeyboardSink& sink, std::uint8_t& lastScanByte) : sink_(sink), lastScanByte_(lastScanByte) {}
    void scanByte(std::uint8_t byte) override;
    void keyStroke(const KeyStroke& stroke) override;
    std::vector<KeyStroke> strokes;

   private:
    KeyboardSink& sink_;
    std::uint8_t& lastScanByte_;
  };

  void append(std::string_view line);
  // The longest flight is the one that just ended (or the game): its recording is all there is so far.
  void bestIsAllSoFar();

  KeyboardDevice& keyboard_;
  StandardStreams& streams_;
  Clock now_ms_;
  FlightWriter::Output output_;
  std::size_t mostHeld_bytes_;
  // The whole recording so far while it fits; after that only the longest flight's, up to bestCut_.
  std::string held_;
  bool heldWhole_ = true;
  bool bestTooLong_ = false;  // the longest flight's recording did not fit
  bool finished_ = false;
  FlightWriter writer_;  // after what its output uses
  std::uint8_t lastScanByte_;
  std::uint64_t flight_frames_ = 0;
  std::uint64_t best_frames_ = 0;
  bool cutPending_ = false;  // the longest flight so far has just ended: cut where the game flies on
  std::optional<std::size_t> bestCut_;  // none: the longest flight is the last, up to the game's end
};

}  // namespace cavedart::platform::recording
