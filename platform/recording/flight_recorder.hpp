#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard_device.hpp"
#include "platform/recording/flight_writer.hpp"
#include "platform/standard_streams.hpp"

namespace cavedart::platform::recording {

// A host's keyboard and standard streams as the game uses them, with everything the game read from
// them written down as it goes: each sample's scan byte and key strokes, the strokes of every other
// poll, how long each wait for input took, and the bytes of redirected standard input.
class FlightRecorder final : public KeyboardDevice, public StandardStreams {
 public:
  using Clock = std::function<std::int64_t()>;  // a steady clock, in milliseconds

  FlightRecorder(KeyboardDevice& keyboard, StandardStreams& streams, const FlightHeader& header, Clock now_ms,
                 FlightWriter::Output output = {});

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

  const std::string& text() const { return text_; }
  // The frames of the longest flight of the game so far.
  std::uint64_t longestFlight() const { return best_frames_; }
  // The recording of the game up to the end of its longest flight and the prompt after it, as a
  // recording of its own, which ends with status 0 where the game flew on.
  std::string longestFlightText() const;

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

  KeyboardDevice& keyboard_;
  StandardStreams& streams_;
  Clock now_ms_;
  FlightWriter::Output output_;
  std::string text_;
  bool finished_ = false;
  FlightWriter writer_;  // after what its output uses
  std::uint8_t lastScanByte_;
  std::uint64_t flight_frames_ = 0;
  std::uint64_t best_frames_ = 0;
  bool cutPending_ = false;  // the longest flight so far has just ended: cut where the game flies on
  std::optional<std::size_t> bestCut_;  // none: the longest flight is the last, up to the game's end
};

}  // namespace cavedart::platform::recording
