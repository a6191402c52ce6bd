/*
 * Ends the program by throwing ProgramEnd, so the stack unwinds and destructors run on the way to
 * the catcher. Errors carry an address, computed from the source location or passed in; the other
 * ends leave it at zero.
 */
#include "runtime/program_end.hpp"

#include <string_view>

namespace cavedart {

CodeAddress codeAddressOf(const std::source_location& where) {
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  // FNV-1a, folded to 16 bits
  std::uint32_t hash = 2166136261u;
  for (char c : file) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Both halves of the hash count; the line keeps its low 16 bits.
  return CodeAddress{static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu)),
                     static_cast<std::uint16_t>(where.line())};
}

void raiseError(std::uint16_t code, const std::source_location& where) {
  throw ProgramEnd{code, codeAddressOf(where)};
}

void raiseErrorAt(std::uint16_t code, CodeAddress address) {
  throw ProgramEnd{code, address};
}

void endProgram() {
  throw ProgramEnd{0, {}};
}

void breakProgram() {
  throw ProgramEnd{messageKey::breakText, {}};
}

void failStartup(std::uint16_t key) {
  throw ProgramEnd{key, {}};
}

}  // namespace cavedart
