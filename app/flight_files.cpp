/*
 * Connects a flight session to real files and to standard error. openFlightSession() reads and
 * parses a recording to replay, or starts the file to record into, and hands both to the session
 * together with a FlightFiles object. The session calls that object back: for somewhere to send
 * recorded lines, on a replay that does not fit, and at the game's end. Messages that arise during
 * the game are collected and printed only in gameEnded(), whereas problems found while opening are
 * printed at once and yield a null session.
 */
#include "app/flight_files.hpp"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/exit_status.hpp"
#include "app/file_written_whole.hpp"
#include "app/longest_flight.hpp"
#include "process/environment.hpp"

namespace cavedart::app {
namespace {

using namespace platform::recording;

// Without a path, gameEnded() simply keeps no longest flight, while openFlightSession() refuses a
// request to replay it.
std::optional<std::string> keptPath() {
  return longestFlightPath(platform::environmentValue("XDG_STATE_HOME"), platform::environmentValue("HOME"));
}

// A steady clock, so a change of the system's time cannot distort the waits measured with it.
std::int64_t steadyNow_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A recording file, the longest flight in the state folder, and the messages on standard error.
class FlightFiles final : public FlightKeeping {
 public:
  // Unfinished, as when the game could not start, it leaves no recording behind.
  ~FlightFiles() override {
    // gameEnded() empties recordFile after committing it, so one still present here was never
    // completed.
    if (recordFile) recordFile->discard();
  }

  FlightWriter::Output recordingOutput() override {
    if (!recordFile) return {};
    // The function refers to this object and its recordFile, so both must outlive the last line
    // recorded.
    return [this](std::string_view line) { recordFile->append(line); };
  }

  void replayMismatch(std::size_t line, std::string_view what) override {
    messages_.push_back("cavedart: " + replayPath + ":" + std::to_string(line) + ": " + std::string(what));
  }

  int gameEnded(const FlightRecorder* recorder, int exitStatus) override;

  std::string replayPath;
  std::optional<platform::FileWrittenWhole> recordFile;

 private:
  std::vector<std::string> messages_;
  bool recordFailed_ = false;
};

int FlightFiles::gameEnded(const FlightRecorder* recorder, int exitStatus) {
  if (recorder != nullptr) {
    if (recordFile) {
      if (std::optional<std::string> problem = recordFile->commit()) {
        // commit() leaves the path in place, so the message can still name it; that is why the
        // reset comes after both messages.
        messages_.push_back("cavedart: cannot record to " + recordFile->path() + ": " + *problem);
        recordFailed_ = true;
      } else if (recorder->recordingFull()) {
        messages_.push_back("cavedart: the recording in " + recordFile->path() + " stops short, at the " +
                            std::to_string(longestRecording_bytes) + " bytes a recording may hold");
      }
      recordFile.reset();
    }
    const std::optional<std::string> kept = keptPath();
    // A flight of length 0 is neither kept nor mentioned.
    if (kept && recorder->longestFlight() > 0) {
      const std::optional<std::string> text = recorder->longestFlightText();
      const KeptFlight outcome =
          text ? keepIfLonger(*kept, recorder->longestFlight(), *text)
               : tooLongToKeep(*kept, recorder->longestFlight(), recorder->mostHeld_bytes());
      // Only this line depends on a terminal; the messages about recordings and replays are
      // printed to a redirected standard error as well.
      if (isatty(STDERR_FILENO))
        messages_.push_back(longestFlightLine(recorder->longestFlight(), outcome, *kept));
    }
  }
  for (const std::string& message : messages_) std::cerr << message << "\n";
  // A recording asked for and lost is a failure, even of a game that ended well
  if (recordFailed_ && exitStatus == 0) return exit_status::failure;
  // A status other than 0 stands even when the recording was lost: 130 remains 130.
  return exitStatus;
}

}  // namespace

std::unique_ptr<FlightSession> openFlightSession(const HostOptions& options) {
  auto files = std::make_unique<FlightFiles>();
  std::int64_t frame_ns = options.frame_ns;
  std::optional<Flight> replay;
  std::string path = options.replayPath;
  if (options.replayLongest) {
    std::optional<std::string> kept = keptPath();
    if (!kept) {
      std::cerr << "cavedart: no longest flight is kept: neither XDG_STATE_HOME nor HOME names a folder\n";
      return nullptr;
    }
    path = *kept;
  }
  if (!path.empty()) {
    // The same limit as a recording may hold, so a file beyond it is refused before it is parsed.
    auto text = platform::readWholeFile(path, longestRecording_bytes);
    if (text.index() != 0) {
      std::cerr << "cavedart: cannot read the recording " << path << ": " << std::get<1>(text)
                << (options.replayLongest ? " (no flight is kept until a game has been played)" : "") << "\n";
      return nullptr;
    }
    auto flight = readFlight(std::get<0>(text));
    if (const FlightProblem* problem = std::get_if<FlightProblem>(&flight)) {
      std::cerr << "cavedart: " << path << ":" << problem->line << ": " << problem->message << "\n";
      return nullptr;
    }
    replay = std::get<Flight>(std::move(flight));
    files->replayPath = path;
    // The recording's own pace applies unless the command line asked for one.
    if (!options.paceAsked) frame_ns = replay->header.frame_ns;
  }
  if (!options.recordPath.empty()) {
    std::string problem;
    std::optional<platform::FileWrittenWhole> file =
        platform::FileWrittenWhole::create(options.recordPath, problem);
    if (!file) {
      std::cerr << "cavedart: cannot record to " << options.recordPath << ": " << problem << "\n";
      return nullptr;
    }
    // From here on the file belongs to FlightFiles, whose destructor discards it if the session
    // never gets to finish a game.
    files->recordFile.emplace(std::move(*file));
  }
  return std::make_unique<FlightSession>(frame_ns, std::move(replay), std::move(files), &steadyNow_ms);
}

}  // namespace cavedart::app
