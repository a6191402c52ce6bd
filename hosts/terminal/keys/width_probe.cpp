/*
 * Recognises a cursor position report by its frame and reads its two numbers, giving none for
 * anything else.
 */
#include "hosts/terminal/keys/width_probe.hpp"

#include <charconv>

namespace cavedart::platform::terminal {

std::optional<CursorPosition> cursorPositionReportOf(std::span<const std::uint8_t> sequence) {
  std::string_view text(reinterpret_cast<const char*>(sequence.data()), sequence.size());
  if (!text.starts_with("\x1b[") || !text.ends_with('R')) return std::nullopt;
  // Cuts off the two bytes in front and the final R: ESC [ 1 ; 3 R leaves 1;3.
  text = text.substr(2, text.size() - 3);
  std::size_t separator = text.find(';');
  if (separator == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must fill its whole part, so a second semicolon fails here, as do overflow, zero
    // and negative values.
    if (digits.empty() || status != std::errc{} || end != digits.data() + digits.size() || value < 1)
      return std::nullopt;
    return value;
  };
  std::optional<int> row = number(text.substr(0, separator));
  std::optional<int> column = number(text.substr(separator + 1));
  if (!row || !column) return std::nullopt;
  return CursorPosition{*row, *column};
}

}  // namespace cavedart::platform::terminal
