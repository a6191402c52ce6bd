#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace cavedart::platform::terminal {

// Written before the start-up query, on the alternate screen that the first frame clears: ▓, a glyph
// of East Asian ambiguous width, at the top left, then a request for the cursor's position (CSI 6 n).
// The answer comes before the query's own, as terminals answer in order.
inline constexpr std::string_view ambiguousWidthProbe = "\x1b[H\xe2\x96\x93\x1b[6n";

struct CursorPosition {
  int row = 0;  // counted from 1
  int column = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// The position in a cursor position report, CSI ROW ; COLUMN R; none for any other sequence. Shift-F3
// and Alt-F3 of some terminals look the same (CSI 1 ; 2 R), so it is read as such only while awaited.
std::optional<CursorPosition> cursorPositionReportOf(std::span<const std::uint8_t> sequence);

// Whether the probe's glyph took two columns, from where it left the cursor.
inline bool drawsAmbiguousWide(CursorPosition afterProbe) {
  return afterProbe.column > 2;
}

}  // namespace cavedart::platform::terminal
