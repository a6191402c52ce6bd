# The key decoder: terminal bytes to the scan bytes and key events of a PC keyboard.
list(APPEND terminal_sources
  ${CMAKE_CURRENT_LIST_DIR}/escape_sequences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/release_inference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/width_probe.cpp)
