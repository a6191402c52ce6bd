#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/file_written_whole.hpp"

namespace cavedart::app {

// Where the longest flight is kept: $XDG_STATE_HOME/cavedart/longest.flight, with ~/.local/state for
// an unset or relative XDG_STATE_HOME; none without a home either.
std::optional<std::string> longestFlightPath(std::string_view xdgStateHome, std::string_view home);

// The frames of the longest flight in the recording kept at the path; 0 when there is none that reads.
std::uint64_t keptFlightFrames(const std::string& path);

struct KeptFlight {
  std::uint64_t before_frames = 0;  // of the flight kept before
  bool replaced = false;
  std::optional<std::string> problem;  // why a longer flight could not be kept
};

// Keeps the recording of a flight this long in place of the kept one when it is longer, written whole,
// so a full disk or a crash leaves the old one as it was.
KeptFlight keepIfLonger(const std::string& path, std::uint64_t flight_frames, std::string_view recording,
                        platform::WriteCall write = nullptr);

// A flight whose recording was too long to hold (longer than `most_bytes`): kept in no case, which is a
// problem only where it was longer than the one kept.
KeptFlight tooLongToKeep(const std::string& path, std::uint64_t flight_frames, std::size_t most_bytes);

// The line standard error gets at the end of a game.
std::string longestFlightLine(std::uint64_t flight_frames, const KeptFlight& kept, const std::string& path);

}  // namespace cavedart::app
