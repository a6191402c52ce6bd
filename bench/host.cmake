# The whole program's CPU time per second of play and at the prompt, on a pty beside a floor program that
# only wakes and writes a frame's bytes, and in its window under Xvfb (a harness that prints its figures,
# not a benchmark-library run).
if(TARGET cavedart AND TARGET cavedart_pty_harness AND TARGET cavedart_window_harness)
  add_executable(cavedart_floor_program floor_program.cpp)
  cavedart_set_options(cavedart_floor_program)
  add_executable(cavedart_program_cpu program_cpu.cpp)
  target_link_libraries(cavedart_program_cpu PRIVATE cavedart_pty_harness cavedart_window_harness)
  target_compile_definitions(cavedart_program_cpu PRIVATE CAVEDART_EXECUTABLE="$<TARGET_FILE:cavedart>"
                                                          FLOOR_EXECUTABLE="$<TARGET_FILE:cavedart_floor_program>")
  add_dependencies(cavedart_program_cpu cavedart cavedart_floor_program)
  cavedart_set_options(cavedart_program_cpu)
endif()

# The frame rate asked against the rate delivered (a harness that prints its figures).
if(TARGET cavedart_platform_terminal)
  add_executable(cavedart_pace pace.cpp)
  target_include_directories(cavedart_pace PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(cavedart_pace PRIVATE cavedart_platform_terminal)
  cavedart_set_options(cavedart_pace)
endif()
