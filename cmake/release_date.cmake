# The date of this version's release, as the heading of its entry in CHANGELOG.md gives it
# ("## [1.0.0] - 2026-12-24"), so a version without an entry does not configure; and every release's
# version and date, newest first, for the metainfo's list.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_heading
     REGEX "^## \\[${version_pattern}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(NOT release_heading)
  message(FATAL_ERROR "CHANGELOG.md has no entry \"## [${PROJECT_VERSION}] - YYYY-MM-DD\" for this version")
endif()
string(REGEX MATCH "[0-9-]+$" CAVEDART_RELEASE_DATE "${release_heading}")
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_headings
     REGEX "^## \\[[0-9]+\\.[0-9]+\\.[0-9]+\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
set(CAVEDART_RELEASES "")
foreach(heading IN LISTS release_headings)
  string(REGEX REPLACE "^## \\[([0-9.]+)\\] - ([0-9-]+)$" "\\1 \\2" release "${heading}")
  list(APPEND CAVEDART_RELEASES "${release}")
endforeach()
