# Any text read as a recorded flight.
cavedart_add_fuzzer(fuzz_flight_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_flight_reader.cpp
  LIBRARIES cavedart_recording)
