#include "app/longest_flight.hpp"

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
  return state + "/cavedart/longest.flight";
}

std::uint64_t keptFlightFrames(const std::string& path) {
  auto text = platform::readWholeFile(path, mostKept_bytes);
  if (text.index() != 0) return 0;
  auto flight = platform::recording::readFlight(std::get<0>(text));
  if (!std::holds_alternative<platform::recording::Flight>(flight)) return 0;
  const std::vector<std::uint64_t> lengths = platform::recording::flightLengths(std::get<0>(flight));
  return lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
}

KeptFlight keepIfLonger(const std::string& path, std::uint64_t flight_frames, std::string_view recording,
                        platform::WriteCall write) {
  KeptFlight kept{keptFlightFrames(path), false, std::nullopt};
  if (flight_frames <= kept.before_frames) return kept;
  const std::size_t slash = path.rfind('/');
  kept.problem = platform::makeFolders(path.substr(0, slash == std::string::npos ? 0 : slash));
  if (!kept.problem) kept.problem = platform::writeFileWhole(path, recording, write);
  kept.replaced = !kept.problem;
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
    if (kept.before_frames > 0)
      line += ", the longest yet (" + std::to_string(kept.before_frames) + " before)";
    return line + "; cavedart -l replays it";
  }
  return line + "; the longest kept: " + std::to_string(kept.before_frames) + " (cavedart -l)";
}

}  // namespace cavedart::app
