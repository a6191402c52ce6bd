cavedart_add_fuzzer(fuzz_physical_keyboard
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_physical_keyboard.cpp
  LIBRARIES cavedart_physical_keys)
