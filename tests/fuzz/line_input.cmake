# Key events and redirected bytes at a prompt on the game's screen.
cavedart_add_fuzzer(fuzz_line_input
  SOURCES fuzz_line_input.cpp
  LIBRARIES cavedart_console cavedart_platform_scripted)
