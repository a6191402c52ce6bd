# Runs PROGRAM --version: the first line is "cavedart VERSION", the copyright and licence lines follow,
# the font's licence too.
execute_process(COMMAND ${PROGRAM} --version RESULT_VARIABLE status OUTPUT_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "--version ended with status ${status}")
endif()
string(REGEX MATCH "^[^\n]*" first_line "${output}")
if(NOT first_line STREQUAL "cavedart ${VERSION}")
  message(FATAL_ERROR "the first line is \"${first_line}\", not \"cavedart ${VERSION}\"")
endif()
foreach(line "Copyright (C) 2026 the cavedart authors" "License: MIT (Expat) <https://opensource.org/license/mit>"
             "Its font, and the icons drawn from it, are under the GNU GPL version 2")
  string(FIND "${output}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no line \"${line}\" in:\n${output}")
  endif()
endforeach()
