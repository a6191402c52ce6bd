# The window host's own parts that need no display: its key events, its watcher of outside events, its choice of video driver.
cavedart_add_tests(cavedart_window_tests
  SOURCES window_key_events_test.cpp window_outside_events_test.cpp window_quiet_libraries_test.cpp
  LIBRARIES cavedart_platform_window)
