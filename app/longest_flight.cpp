/*
 * Keeps a recording of the longest flight on disk and words the line that tells the player about
 * it. Lengths are compared in frames, and the file is replaced only by a strictly longer flight.
 * The outcome travels as a KeptFlight, from which the final line is built.
 */
#include "app/longest_flight.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "recordings/flight_reader.hpp"

namespace cavedart::app {
namespace {

constexpr std::size_t mostKept_bytes = 64 << 20;

std::string columns(std::uint64_t frames) {
  return std::to_string(frames) + (frames == 1 ? " column" : " columns");
}

}  // namespace

std::optional<std::string> longestFlightPath(std::string_view xdgStateHome, std::string_view home) {
  std::string state;
  if (xdgStateHome.starts_with('/')) {
    state = xdgStateHome;
  } else if (home.starts_with('/')) {
    state = std::string(home) + "/.local/state";
  } else {
    return std::nullopt;
  }
  // With no state home and a home of /home/u this gives
  // /home/u/.local/state/cavedart/longest.flight.
  return state + "/cavedart/longest.flight";
}

std::uint64_t keptFlightFrames(const std::string& path) {
  auto text = platform::readWholeFile(path, mostKept_bytes);
  // A file that cannot be read or parsed counts as 0 frames, so a flight of one frame or more is
  // longer than it.
  if (text.index() != 0) return 0;
  auto flight = platform::recording::readFlight(std::get<0>(text));
  if (!std::holds_alternative<platform::recording::Flight>(flight)) return 0;
  const std::vector<std::uint64_t> lengths = platform::recording::flightLengths(std::get<0>(flight));
  return lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
}

KeptFlight keepIfLonger(const std::string& path, std::uint64_t flight_frames, std::string_view recording,
                        platform::WriteCall write) {
  // What a game killed while it kept its flight left goes at the end of the next, longer or not
  platform::removeStaleTemporaries(path);
  KeptFlight kept{keptFlightFrames(path), false, std::nullopt};
  // An equal length leaves the old recording, and a flight of 0 frames gets no further than this,
  // so neither makes folders or takes the lock.
  if (flight_frames <= kept.before_frames) return kept;
  const std::size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash == std::string::npos ? 0 : slash);
  kept.problem = platform::makeFolders(folder);
  if (kept.problem) return kept;
  // Compared again while no other game can replace it, so that of two ending together the longer stays
  const int lock = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The lock is advisory and sits on the folder: it holds back those who flock the same folder,
  // until the close below.
  if (lock >= 0) flock(lock, LOCK_EX);
  // With 500 frames against 300 at first, another game may have kept 600 by now; this reads 600
  // and nothing is written.
  kept.before_frames = keptFlightFrames(path);
  if (flight_frames > kept.before_frames) {
    kept.problem = platform::writeFileWhole(path, recording, write);
    kept.replaced = !kept.problem;
  }
  if (lock >= 0) close(lock);
  return kept;
}

KeptFlight tooLongToKeep(const std::string& path, std::uint64_t flight_frames, std::size_t most_bytes) {
  KeptFlight kept{keptFlightFrames(path), false, std::nullopt};
  if (flight_frames > kept.before_frames)
    kept.problem = "its recording is longer than the " + std::to_string(most_bytes) + " bytes held of it";
  return kept;
}

std::string longestFlightLine(std::uint64_t flight_frames, const KeptFlight& kept, const std::string& path) {
  std::string line = "cavedart: longest flight: " + columns(flight_frames);
  if (kept.problem) {
    return line + "; not kept in " + path + ": " + *kept.problem +
           (kept.before_frames > 0 ? " (the one kept before stays)" : "");
  }
  if (kept.replaced) {
    // A count of 0 before means there was no earlier flight to compare with, so the line leaves
    // the comparison out.
    if (kept.before_frames > 0)
      line += ", the longest yet (" + std::to_string(kept.before_frames) + " before)";
    return line + "; cavedart -l replays it";
  }
  return line + "; the longest kept: " + std::to_string(kept.before_frames) + " (cavedart -l)";
}

}  // namespace cavedart::app
