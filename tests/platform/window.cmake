# The window host's own parts that need no display: its key events, its beep and its watcher of outside events.
cavedart_add_tests(cavedart_window_tests
  SOURCES window_key_events_test.cpp window_outside_events_test.cpp
  LIBRARIES cavedart_platform_window)
