#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/file_written_whole.hpp"
#include "app/host_options.hpp"
#include "platform/platform.hpp"
#include "recordings/flight_reader.hpp"
#include "recordings/flight_recorder.hpp"
#include "recordings/flight_replay.hpp"
#include "recordings/flight_writer.hpp"

namespace cavedart::app {

// One game's flight on whichever host plays it: recorded as it goes (into the --record file, and to
// keep its longest flight), or replayed from a recording.
class FlightSession {
 public:
  // Reads the recording to replay and starts the one to write; nothing when that failed, after the
  // reason has gone to standard error.
  static std::unique_ptr<FlightSession> open(const HostOptions& options);
  // What recorder and replay hold refers to the session: it stays where it was made.
  FlightSession(const FlightSession&) = delete;
  // Unfinished, as when the game could not start, it leaves no recording behind.
  ~FlightSession();
  FlightSession& operator=(const FlightSession&) = delete;

  // The pace the host keeps: the recorded one for a replay, unless --fps says otherwise.
  std::int64_t frame_ns() const { return frame_ns_; }

  // Runs the game on the host's keyboard and streams, recorded or replayed; the exit status. What is
  // to be said of a recording that does not fit the game waits for finish().
  int run(const platform::Platform& host);

  // After the host has given back the terminal or closed its window: the recording completed with the
  // game's status, the longest flight kept, and what there is to say on standard error. The exit status.
  int finish(int exitStatus);

 private:
  explicit FlightSession(std::int64_t frame_ns) : frame_ns_(frame_ns) {}

  std::int64_t frame_ns_;
  std::optional<platform::recording::Flight> replay_;
  std::string replayPath_;
  std::optional<platform::FileWrittenWhole> recordFile_;
  std::optional<platform::recording::FlightRecorder> recorder_;
  std::optional<platform::recording::FlightReplay> replaying_;
  std::vector<std::string> messages_;
  bool recordFailed_ = false;
};

}  // namespace cavedart::app
