# One frame of the flight loop on a host with no pacing: frames per second and allocations per frame.
add_executable(cavedart_frame_bench frame_bench.cpp)
target_link_libraries(cavedart_frame_bench PRIVATE cavedart_game cavedart_allocation_count benchmark::benchmark benchmark::benchmark_main)
cavedart_set_options(cavedart_frame_bench)
