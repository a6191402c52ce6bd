# The presenter's output, decoded by a real terminal emulator (libvterm).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
cavedart_add_tests(cavedart_presentation_tests
  SOURCES present_emulator.cpp present_screen_test.cpp present_changes_test.cpp present_traits_test.cpp
          glyph_output_test.cpp
  LIBRARIES cavedart_platform_terminal PkgConfig::VTERM)
