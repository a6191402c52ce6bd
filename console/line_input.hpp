#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"

namespace cavedart {

// What a key does in the line editor.
enum class EditAction : std::uint8_t {
  type,            // the character goes into the batch
  endLine,         // Enter
  clearLine,       // Escape, Ctrl-U
  deleteBack,      // Backspace
  deleteAtCursor,  // Del
  tab,
  toggleInsert,  // Ins, Ctrl-R
  left,
  right,
  home,
  end,
  wordLeft,
  wordRight,
  deleteToEnd,    // Ctrl-End, Ctrl-E
  lineFeed,       // does nothing but end insert mode
  breakLine,      // Ctrl-C, Ctrl-Break
  toggleKeyLine,  // Ctrl-T
  beep,
  nothing,  // F1..F12
};

// The editor's action for an event; nothing for an extended key outside the key table, which is dropped.
std::optional<EditAction> editActionOf(const KeyEvent& event);

// Reads one line of up to 255 bytes, echoed and edited at the cursor.
std::string editLine(TextScreen& screen, Keyboard& keyboard);

// Splits a line into count items; nothing when the line does not split so.
std::optional<std::vector<std::string>> splitItems(std::string_view line, int count);

// What stands around the typed line: "? " after the prompt unless noQuestionMark, and a newline after
// Enter unless stayOnLine.
struct PromptStyle {
  bool noQuestionMark = false;
  bool stayOnLine = false;
};

// Writes the prompt, reads a line and splits it into count items, asking again until it splits.
std::vector<std::string> inputItems(TextScreen& screen, Keyboard& keyboard, std::string_view prompt,
                                    PromptStyle style, int count);

// Byte-wise unsigned comparison: negative, zero or positive.
int compareStrings(std::string_view a, std::string_view b);

}  // namespace cavedart
