# One build policy for every target of the project.
function(cavedart_set_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  # GCC 12 reports false overlaps in inlined std::string concatenation at -O3
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  # The source files' names in the objects (std::source_location's, the debug information's) are
  # relative to the checkout, so two checkouts at different paths build the same bytes
  target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
  # A hardware fault trap turns into a run-time error that unwinds like any other
  target_compile_options(${target} PRIVATE -fnon-call-exceptions)
  if(EMSCRIPTEN)
    # The ends of the program unwind to start-up: Emscripten catches exceptions only when asked
    target_compile_options(${target} PRIVATE -sDISABLE_EXCEPTION_CATCHING=0)
    target_link_options(${target} PRIVATE -sDISABLE_EXCEPTION_CATCHING=0)
    # Its libc++ lacks a few C++20 headers, which the compatibility folder supplies
    target_include_directories(${target} SYSTEM PRIVATE ${PROJECT_SOURCE_DIR}/hosts/web/compat)
  endif()
  if(CAVEDART_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CAVEDART_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endif()
  if(CAVEDART_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A libFuzzer target from the given sources, linked with the given libraries.
function(cavedart_add_fuzzer target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  cavedart_set_options(${target})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
