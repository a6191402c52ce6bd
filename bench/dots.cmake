# The page drawn as dots over the flight: time, allocations and changed dots per frame.
add_executable(cavedart_dots_bench dots_bench.cpp)
target_include_directories(cavedart_dots_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(cavedart_dots_bench PRIVATE cavedart_font_file cavedart_allocation_count benchmark::benchmark benchmark::benchmark_main)
cavedart_set_options(cavedart_dots_bench)
