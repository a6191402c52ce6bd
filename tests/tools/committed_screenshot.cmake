# Fails when COMMITTED, the README's screenshot, is not byte for byte the DRAWN one the tool makes today.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DRAWN} ${COMMITTED} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${COMMITTED} is not the screenshot the build draws today (${DRAWN}). Where the "
                      "change to the picture is meant, make the drawn one the README's:\n"
                      "  cmake --build --preset release --target readme_screenshot\n"
                      "and commit docs/screenshot.png.")
endif()
