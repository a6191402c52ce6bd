#pragma once

#include <string_view>

namespace cavedart::platform {

// Writes all of `bytes`; false when the device refused (a terminal gone, a closed pipe, a full disk),
// with errno saying why.
bool writeAll(int fd, std::string_view bytes);

}  // namespace cavedart::platform
