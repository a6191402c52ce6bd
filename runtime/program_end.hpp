#pragma once

#include <cstdint>
#include <source_location>

namespace cavedart {

// The numbered run-time errors the program raises.
namespace error {
inline constexpr std::uint16_t outOfData = 4;
inline constexpr std::uint16_t illegalFunctionCall = 5;
inline constexpr std::uint16_t overflow = 6;
inline constexpr std::uint16_t outOfMemory = 7;
inline constexpr std::uint16_t divisionByZero = 11;
inline constexpr std::uint16_t outOfStringSpace = 14;
inline constexpr std::uint16_t stringFormulaTooComplex = 16;
inline constexpr std::uint16_t inputPastEndOfFile = 62;
}  // namespace error

// Keys of the message table's other classes: the high byte is the class, the low byte the number.
namespace messageKey {
inline constexpr std::uint16_t redoFromStart = 0x8000;
inline constexpr std::uint16_t hitAnyKey = 0x8007;
inline constexpr std::uint16_t in = 0x8008;
inline constexpr std::uint16_t module = 0x800B;
inline constexpr std::uint16_t atAddress = 0x800C;
inline constexpr std::uint16_t breakText = 0x800D;
inline constexpr std::uint16_t stringSpaceCorrupt = 0x9000;
inline constexpr std::uint16_t requiresDos = 0x9800;
inline constexpr std::uint16_t startupOutOfMemory = 0x9802;
}  // namespace messageKey

// Where in the program's code an error arose: SSSS names the source file, OOOO the line.
struct CodeAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const CodeAddress&, const CodeAddress&) = default;
};

// A stable number for a place in the source: the file's name (without its folders) hashed to 16 bits,
// and the line.
CodeAddress codeAddressOf(const std::source_location& where);

// How the program ends. The routines that end the program throw it; start-up catches it, runs the
// termination sequence once and hands main the exit status. It derives from nothing, so no handler for
// ordinary exceptions can swallow it.
struct ProgramEnd {
  std::uint16_t errorCode = 0;  // 0: the normal end
  CodeAddress address;          // for a numbered or unnumbered run-time error
};

[[noreturn]] void raiseError(std::uint16_t code,
                             const std::source_location& where = std::source_location::current());
[[noreturn]] void raiseErrorAt(std::uint16_t code, CodeAddress address);
[[noreturn]] void endProgram();
[[noreturn]] void breakProgram();
[[noreturn]] void failStartup(std::uint16_t key);

}  // namespace cavedart
