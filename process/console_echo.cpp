/*
 * Writes the console's text, spelled with the caller's glyphs, to a descriptor; a failed write
 * goes unreported.
 */
#include "process/console_echo.hpp"

#include "process/write_all.hpp"

namespace cavedart::platform {

void echoConsole(int output, const ConsoleText& console, const ConsoleText::GlyphSpelling& glyph) {
  if (console.empty()) return;
  writeAll(output, console.echo(glyph));
}

}  // namespace cavedart::platform
