# The presenter against ncurses over a 2,000-frame flight: bytes and CPU time per frame.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
add_executable(cavedart_presentation_bench present_bench.cpp)
target_include_directories(cavedart_presentation_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(cavedart_presentation_bench
  PRIVATE cavedart_platform_terminal PkgConfig::NCURSESW benchmark::benchmark benchmark::benchmark_main)
cavedart_set_options(cavedart_presentation_bench)
