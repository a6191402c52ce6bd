# The whole program's CPU time per second of play and at the prompt, on a pty beside a floor program that
# only wakes and writes a frame's bytes, and in its window and in xterm, each under an Xvfb of its own,
# beside the floor program's window; the pixels the X servers drew (from their DAMAGE extension), the
# window's peak memory and its time to the first picture (a harness that prints its figures, not a
# benchmark-library run).
if(TARGET cavedart AND TARGET cavedart_pty_harness AND TARGET cavedart_window_harness)
  find_package(SDL2 REQUIRED)
  pkg_check_modules(XDamage REQUIRED IMPORTED_TARGET xdamage)
  add_executable(cavedart_floor_program floor_program.cpp)
  target_link_libraries(cavedart_floor_program PRIVATE SDL2::SDL2)
  cavedart_set_options(cavedart_floor_program)
  add_executable(cavedart_program_cpu program_cpu.cpp x_damage.cpp)
  target_include_directories(cavedart_program_cpu PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(cavedart_program_cpu PRIVATE cavedart_pty_harness cavedart_window_harness cavedart_game
                                                     cavedart_platform_scripted PkgConfig::XDamage)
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
