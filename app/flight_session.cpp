/*
 * Plays one game through an object placed between it and the host's keyboard and streams: a
 * FlightReplay when there is a recording, otherwise a FlightRecorder. Display and traps remain the
 * host's own. run() comes first and turns the game's end into a status, which finish() then takes.
 */
#include "app/flight_session.hpp"

#include "app/exit_status.hpp"
#include "app/version.hpp"
#include "console/machine.hpp"
#include "game/flight_loop.hpp"
#include "platform/host_ended.hpp"

namespace cavedart::app {

using namespace platform::recording;

int FlightSession::run(const platform::Platform& host) {
  try {
    if (replay_) {
      replaying_.emplace(*replay_, host.keyboard, host.streams);
      return runProgram(platform::Platform{host.display, *replaying_, *replaying_, host.traps}, &flightLoop);
    }
    recorder_.emplace(host.keyboard, host.streams,
                      FlightRecorder::headerOf(host.keyboard, host.streams, version, frameTime_), now_,
                      keeping_->recordingOutput());
    return runProgram(platform::Platform{host.display, *recorder_, *recorder_, host.traps}, &flightLoop);
  } catch (const platform::HostEnded& ended) {
    return ended.exitStatus;
  } catch (const ReplayMismatch& mismatch) {
    keeping_->replayMismatch(mismatch.line(), mismatch.what());
    return exit_status::cannotStart;
  }
}

int FlightSession::finish(int exitStatus) {
  // Empty after a replay, in which case gameEnded() receives a null pointer.
  if (recorder_) recorder_->finish(exitStatus);
  return keeping_->gameEnded(recorder(), exitStatus);
}

}  // namespace cavedart::app
