cavedart_add_fuzzer(fuzz_key_decoder
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_key_decoder.cpp
  LIBRARIES cavedart_terminal_keys)
