#pragma once

#include <cstdint>

namespace cavedart::bench {

// How many times the process has allocated so far; a benchmark reads it around the frames it times.
std::uint64_t allocationsSoFar();

}  // namespace cavedart::bench
