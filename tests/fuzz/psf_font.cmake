# Any bytes as a PSF font, and the font drawn if it is accepted.
cavedart_add_fuzzer(fuzz_psf_font
  SOURCES fuzz_psf_font.cpp
  LIBRARIES cavedart_dots)
