# The whole program's CPU time per second of play and at the prompt, on a pty and in its window under
# Xvfb (a harness that prints its figures, not a benchmark-library run).
if(TARGET cavedart AND TARGET cavedart_pty_harness AND TARGET cavedart_window_harness)
  add_executable(cavedart_program_cpu program_cpu.cpp)
  target_link_libraries(cavedart_program_cpu PRIVATE cavedart_pty_harness cavedart_window_harness)
  target_compile_definitions(cavedart_program_cpu PRIVATE CAVEDART_EXECUTABLE="$<TARGET_FILE:cavedart>")
  add_dependencies(cavedart_program_cpu cavedart)
  cavedart_set_options(cavedart_program_cpu)
endif()
