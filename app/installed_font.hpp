#pragma once

#include <string>

namespace cavedart::app {

// The font installed with the program, found from where the program is: under any prefix it is
// installed to, and beside it in the build tree, where the build puts a copy at the same place.
std::string installedFontPath();

}  // namespace cavedart::app
