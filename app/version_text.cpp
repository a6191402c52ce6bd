/*
 * Builds the version text by joining the program's name and version with a fixed notice.
 */
#include "app/version_text.hpp"

#include "app/version.hpp"

namespace cavedart {

namespace {

constexpr const char* copyrightAndLicence =
    "Copyright (C) 2026 the cavedart authors\n"
    "License: MIT (Expat) <https://opensource.org/license/mit>\n"
    "Its font, and the icons drawn from it, are under the GNU GPL version 2\n"
    "<https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

std::string versionText() {
  // Starting from a std::string makes each plus join text; two plain character pointers could not
  // be added.
  return std::string("cavedart ") + version + "\n" + copyrightAndLicence;
}

}  // namespace cavedart
