#pragma once

#include <cstdint>
#include <optional>

namespace cavedart {

// An argument that may be omitted: omitting it is not the same as passing any value.
using Argument = std::optional<std::int16_t>;
inline constexpr std::nullopt_t omitted = std::nullopt;

}  // namespace cavedart
