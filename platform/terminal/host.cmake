# The host that owns the terminal: its modes, the signals, the pace and the standard streams.
list(APPEND terminal_sources
  ${CMAKE_CURRENT_LIST_DIR}/tty.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signal_flags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signal_emergency.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_drain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_host.cpp)
