#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/platform.hpp"
#include "recordings/flight_reader.hpp"
#include "recordings/flight_recorder.hpp"
#include "recordings/flight_replay.hpp"
#include "recordings/flight_writer.hpp"

namespace cavedart::app {

// Where a session's recording goes, where its longest flight is kept, and what is said of them: a
// file, the state folder and standard error for the program (flight_files.hpp), the browser's storage
// and the page for the page.
class FlightKeeping {
 public:
  virtual ~FlightKeeping() = default;
  // Where each line of the recording goes as it is written; none: it is only held for the longest flight.
  virtual platform::recording::FlightWriter::Output recordingOutput() = 0;
  // The replay stopped at `line` of its recording, which does not fit the game there.
  virtual void replayMismatch(std::size_t line, std::string_view what) = 0;
  // The game has ended: its recording is complete (none for a replay) and is kept, with the longest
  // flight. The exit status, which a recording lost turns to a failure.
  virtual int gameEnded(const platform::recording::FlightRecorder* recorder, int exitStatus) = 0;
};

// One game on whichever host plays it: recorded as it goes (as the keeping asks, and to keep its
// longest flight), or replayed from a recording.
class FlightSession {
 public:
  // At the pace `frame_ns`, replaying `replay`, or recording a game where there is none, with the
  // waits timed by the host's steady clock `now_ms`.
  FlightSession(std::int64_t frame_ns, std::optional<platform::recording::Flight> replay,
                std::unique_ptr<FlightKeeping> keeping, platform::recording::FlightRecorder::Clock now_ms)
      : frame_ns_(frame_ns),
        replay_(std::move(replay)),
        keeping_(std::move(keeping)),
        now_ms_(std::move(now_ms)) {}
  // What recorder and replay hold refers to the session: it stays where it was made.
  FlightSession(const FlightSession&) = delete;
  FlightSession& operator=(const FlightSession&) = delete;

  // The pace the host keeps, and the one it records.
  std::int64_t frame_ns() const { return frame_ns_; }

  // Runs the game on the host's keyboard and streams, recorded or replayed; the exit status. What is
  // to be said of a recording that does not fit the game waits for finish().
  int run(const platform::Platform& host);

  // The recorder of the game, once run() has begun recording it; none in a replay.
  platform::recording::FlightRecorder* recorder() { return recorder_ ? &*recorder_ : nullptr; }

  // After the host has given back the terminal, closed its window or left the page: the recording
  // completed with the game's status and kept, the longest flight too, and what there is to say said.
  // The exit status.
  int finish(int exitStatus);

 private:
  std::int64_t frame_ns_;
  std::optional<platform::recording::Flight> replay_;
  std::unique_ptr<FlightKeeping> keeping_;
  platform::recording::FlightRecorder::Clock now_ms_;
  std::optional<platform::recording::FlightRecorder> recorder_;
  std::optional<platform::recording::FlightReplay> replaying_;
};

}  // namespace cavedart::app
