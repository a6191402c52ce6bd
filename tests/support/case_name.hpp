#pragma once

#include <string>

namespace cavedart {

// Names each row of a table of cases by its `name`, for INSTANTIATE_TEST_SUITE_P.
inline constexpr auto caseName = [](const auto& test) { return std::string(test.param.name); };

}  // namespace cavedart
