# The page's program, cavedart.js and cavedart.wasm, beside the page's other files in build/web/page.
configure_file(version.hpp.in ${CMAKE_CURRENT_BINARY_DIR}/generated/app/version.hpp @ONLY)
add_executable(cavedart_web web_main.cpp)
target_include_directories(cavedart_web PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(cavedart_web PRIVATE cavedart_game cavedart_platform_web cavedart_recording)
set_target_properties(cavedart_web PROPERTIES OUTPUT_NAME cavedart RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
cavedart_set_options(cavedart_web)
# Asyncify: the program's waits give the page back to the browser and resume where they were.
target_link_options(cavedart_web PRIVATE -sASYNCIFY -sENVIRONMENT=web -sFILESYSTEM=0
                                         -sEXPORTED_RUNTIME_METHODS=ccall)
add_dependencies(cavedart_web cavedart_page_files)
