#pragma once

#include <string>

namespace cavedart {

// What --version prints, in the GNU form: the name and version, then the copyright and the licence.
std::string versionText();

}  // namespace cavedart
