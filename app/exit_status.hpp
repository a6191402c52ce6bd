#pragma once

#include <cstdlib>

namespace cavedart::app {

// The statuses the program ends with, beside 128 + a signal and those the game's own end gives.
namespace exit_status {
inline constexpr int success = EXIT_SUCCESS;
// A run-time error: the report, an input that failed, a file that could not be written.
inline constexpr int failure = EXIT_FAILURE;
// Nothing was played as asked: the command line, no terminal or window to play on, a font or a
// recording that cannot be used.
inline constexpr int cannotStart = 2;
}  // namespace exit_status

}  // namespace cavedart::app
