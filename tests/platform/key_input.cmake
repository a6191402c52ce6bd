cavedart_add_tests(cavedart_key_input_tests
  SOURCES
    key_escape_sequences_test.cpp
    key_decoder_test.cpp
    key_release_inference_test.cpp
  LIBRARIES cavedart_platform_terminal)
