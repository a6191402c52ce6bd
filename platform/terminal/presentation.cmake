# The presenter: the visible page as terminal output, with its glyphs, colours and terminal traits.
list(APPEND terminal_sources
  ${CMAKE_CURRENT_LIST_DIR}/colour_palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyph_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_traits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminfo_entry.cpp)
