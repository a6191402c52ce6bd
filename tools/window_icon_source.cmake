# Writes OUTPUT, a C++ source that defines the window's icon: the SIZE x SIZE pixels of the file PIXELS,
# 4 bytes each (R, G, B, A), row by row.
file(READ ${PIXELS} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR expected "${SIZE} * ${SIZE} * 4 * 2")
if(NOT digits EQUAL expected)
  message(FATAL_ERROR "${PIXELS} holds ${digits} hex digits, not the ${expected} of ${SIZE} x ${SIZE} pixels")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# A pixel's four bytes a line
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Made by the build from the icon it draws; do not edit.
#include \"hosts/window/window_icon.hpp\"

namespace cavedart::platform::window {
namespace {

constexpr std::uint8_t pixels[] = {
${bytes}};

}  // namespace

const WindowIcon windowIcon{${SIZE}, pixels};

}  // namespace cavedart::platform::window
")
