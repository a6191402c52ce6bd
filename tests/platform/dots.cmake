# The page as dots and the PSF font reader.
find_package(ZLIB REQUIRED)
cavedart_add_tests(cavedart_dots_tests
  SOURCES dots_page_test.cpp dots_timing_fit_test.cpp dots_psf_font_test.cpp dots_pixel_map_test.cpp
  LIBRARIES cavedart_font_file ZLIB::ZLIB)
