#include "app/flight_session.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <variant>

#include "app/exit_status.hpp"
#include "app/longest_flight.hpp"
#include "app/version.hpp"
#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "platform/host_ended.hpp"
#include "process/environment.hpp"

namespace cavedart::app {
namespace {

using namespace platform::recording;

std::optional<std::string> keptPath() {
  return longestFlightPath(platform::environmentValue("XDG_STATE_HOME"), platform::environmentValue("HOME"));
}

std::int64_t steadyNow_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::unique_ptr<FlightSession> FlightSession::open(const HostOptions& options) {
  std::unique_ptr<FlightSession> made(new FlightSession(options.frame_ns));
  FlightSession& session = *made;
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
    session.replay_ = std::get<Flight>(std::move(flight));
    session.replayPath_ = path;
    if (!options.paceAsked) session.frame_ns_ = session.replay_->header.frame_ns;
  }
  if (!options.recordPath.empty()) {
    std::string problem;
    std::optional<platform::FileWrittenWhole> file =
        platform::FileWrittenWhole::create(options.recordPath, problem);
    if (!file) {
      std::cerr << "cavedart: cannot record to " << options.recordPath << ": " << problem << "\n";
      return nullptr;
    }
    session.recordFile_.emplace(std::move(*file));
  }
  return made;
}

FlightSession::~FlightSession() {
  if (recordFile_) recordFile_->discard();
}

int FlightSession::run(const platform::Platform& host) {
  try {
    if (replay_) {
      replaying_.emplace(*replay_, host.keyboard, host.streams);
      return runProgram(platform::Platform{host.display, *replaying_, *replaying_, host.traps}, &flightLoop);
    }
    FlightWriter::Output output;
    if (recordFile_) output = [this](std::string_view line) { recordFile_->append(line); };
    recorder_.emplace(host.keyboard, host.streams,
                      FlightRecorder::headerOf(host.keyboard, host.streams, version, frame_ns_),
                      &steadyNow_ms, std::move(output));
    return runProgram(platform::Platform{host.display, *recorder_, *recorder_, host.traps}, &flightLoop);
  } catch (const platform::HostEnded& ended) {
    return ended.exitStatus;
  } catch (const ReplayMismatch& mismatch) {
    messages_.push_back("cavedart: " + replayPath_ + ":" + std::to_string(mismatch.line()) + ": " +
                        mismatch.what());
    return exit_status::cannotStart;
  }
}

int FlightSession::finish(int exitStatus) {
  if (recorder_) {
    recorder_->finish(exitStatus);
    if (recordFile_) {
      if (std::optional<std::string> problem = recordFile_->commit()) {
        messages_.push_back("cavedart: cannot record to " + recordFile_->path() + ": " + *problem);
        recordFailed_ = true;
      } else if (recorder_->recordingFull()) {
        messages_.push_back("cavedart: the recording in " + recordFile_->path() + " stops short, at the " +
                            std::to_string(longestRecording_bytes) + " bytes a recording may hold");
      }
      recordFile_.reset();
    }
    const std::optional<std::string> kept = keptPath();
    if (kept && recorder_->longestFlight() > 0) {
      const std::optional<std::string> text = recorder_->longestFlightText();
      const KeptFlight outcome =
          text ? keepIfLonger(*kept, recorder_->longestFlight(), *text)
               : tooLongToKeep(*kept, recorder_->longestFlight(), recorder_->mostHeld_bytes());
      if (isatty(STDERR_FILENO))
        messages_.push_back(longestFlightLine(recorder_->longestFlight(), outcome, *kept));
    }
  }
  for (const std::string& message : messages_) std::cerr << message << "\n";
  // A recording asked for and lost is a failure, even of a game that ended well
  if (recordFailed_ && exitStatus == 0) return exit_status::failure;
  return exitStatus;
}

}  // namespace cavedart::app
