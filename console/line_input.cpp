/*
 * Lets the user edit one line on the text screen and splits the finished line into the items a
 * prompt asked for. Keys come from the console or from redirected input, are mapped to actions by
 * a table, and change the text and the screen together. Typed characters gather in a batch that is
 * applied when no key waits, when it is full or before another action, so a fast burst is drawn
 * once. inputItems repeats prompt, editing and splitting until the line holds exactly the wanted
 * number of items.
 */
#include "console/line_input.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "runtime/message_table.hpp"
#include "runtime/program_end.hpp"

namespace cavedart {
namespace {

constexpr std::size_t maxLine_bytes = 255;
constexpr std::size_t maxBatch_characters = 16;
constexpr std::size_t tabStop_bytes = 8;
constexpr int insertCursorStartLine = 4;

// A row of the editor's key table: a character by its code, or extended keys by a range of scan codes.
struct EditKeys {
  KeyEvent::Kind kind;
  std::uint8_t first;
  std::uint8_t last;
  EditAction action;
};

constexpr EditKeys character(std::uint8_t code, EditAction action) {
  return {KeyEvent::Kind::character, code, code, action};
}
constexpr EditKeys extended(std::uint8_t scanCode, EditAction action) {
  return {KeyEvent::Kind::extendedKey, scanCode, scanCode, action};
}
constexpr EditKeys extended(std::uint8_t firstScanCode, std::uint8_t lastScanCode, EditAction action) {
  return {KeyEvent::Kind::extendedKey, firstScanCode, lastScanCode, action};
}

// Searched from the top, first match wins. The function keys are listed with `nothing` because an
// extended key without a row here would beep.
constexpr std::array editKeyTable = {
    character(13, EditAction::endLine),          // Enter
    character(27, EditAction::clearLine),        // Escape
    character(21, EditAction::clearLine),        // Ctrl-U
    character(8, EditAction::deleteBack),        // Backspace
    extended(0x53, EditAction::deleteAtCursor),  // Del
    character(9, EditAction::tab),               // Tab
    extended(0x52, EditAction::toggleInsert),    // Ins
    character(18, EditAction::toggleInsert),     // Ctrl-R
    extended(0x4B, EditAction::left),            // Left
    character(29, EditAction::left),             // Ctrl-]
    extended(0x4D, EditAction::right),           // Right
    character(28, EditAction::right),            // Ctrl-backslash
    extended(0x47, EditAction::home),            // Home
    character(11, EditAction::home),             // Ctrl-K
    extended(0x4F, EditAction::end),             // End
    character(14, EditAction::end),              // Ctrl-N
    extended(0x73, EditAction::wordLeft),        // Ctrl-Left
    character(2, EditAction::wordLeft),          // Ctrl-B
    extended(0x74, EditAction::wordRight),       // Ctrl-Right
    character(6, EditAction::wordRight),         // Ctrl-F
    extended(0x75, EditAction::deleteToEnd),     // Ctrl-End
    character(5, EditAction::deleteToEnd),       // Ctrl-E
    character(10, EditAction::lineFeed),         // Ctrl-J, Ctrl-Enter
    character(3, EditAction::breakLine),         // Ctrl-C (Ctrl-Break is an event of its own)
    character(20, EditAction::toggleKeyLine),    // Ctrl-T
    character(7, EditAction::beep),              // Ctrl-G
    character(12, EditAction::beep),             // Ctrl-L
    character(30, EditAction::beep),             // Ctrl-^
    character(31, EditAction::beep),             // Ctrl-_
    extended(0x3B, 0x44, EditAction::nothing),   // F1..F10
    extended(0x85, 0x86, EditAction::nothing),   // F11, F12
};

bool wordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Deleting one character, Tab and typing keep insert mode. A line feed has no other effect than
// ending it.
bool endsInsertMode(EditAction action) {
  switch (action) {
    case EditAction::clearLine:
    case EditAction::left:
    case EditAction::right:
    case EditAction::home:
    case EditAction::end:
    case EditAction::wordLeft:
    case EditAction::wordRight:
    case EditAction::deleteToEnd:
    case EditAction::lineFeed:
      return true;
    default:
      return false;
  }
}

// The state of one line being edited; the screen cursor always stands on the cell of text index cursor_.
class LineEditor {
 public:
  LineEditor(TextScreen& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}

  std::string run() {
    // The caller's prompt may have ended exactly at the last column.
    resolvePendingWrap();
    for (;;) {
      if (!keyWaiting()) {
        // This hold ends before nextKey, so the batch is on the display before the editor blocks
        // for a key.
        TextScreen::UpdateHold hold(screen_);
        applyBatch();
      }
      const KeyEvent key = nextKey();
      // Whatever one key does reaches the display as one update.
      TextScreen::UpdateHold hold(screen_);
      std::optional<EditAction> action = editActionOf(key);
      if (!action) continue;
      if (*action == EditAction::type) {
        if (batch_.size() == maxBatch_characters) applyBatch();
        batch_.push_back(static_cast<char>(key.code));
        continue;
      }
      // The actions work on text_ and cursor_, so characters typed earlier must be in the text
      // first.
      applyBatch();
      if (*action == EditAction::endLine) return endLine();
      act(*action);
      if (endsInsertMode(*action)) insertMode_ = false;
    }
  }

 private:
  bool keyWaiting() {
    // a read of redirected input may block, so no byte counts as waiting and each is shown before the next
    return !keyboard_.inputRedirected() && keyboard_.eventWaiting();
  }

  KeyEvent nextKey() {
    if (keyboard_.inputRedirected()) {
      // Bytes go through the same table as keys, so a byte 8 in redirected input deletes back
      // instead of being stored.
      const std::optional<std::uint8_t> byte = keyboard_.readInputByte();
      if (!byte) {
        moveToEnd();
        // Must not return, since the code below reads the missing byte.
        raiseError(error::inputPastEndOfFile);
      }
      return KeyEvent::character(*byte);
    }
    // The cursor is shown just for a real wait; with keys already queued it would flicker between
    // them.
    if (!keyboard_.eventWaiting()) {
      screen_.showWaitingCursor(insertMode_ ? insertCursorStartLine : screen_.cursorStartLine(),
                                screen_.cursorEndLine());
      keyboard_.waitForEvent();
    }
    // hidden while the key is handled, also when it was waiting already
    screen_.hideCursor();
    return *keyboard_.takeEvent();
  }

  void act(EditAction action) {
    // Taken before the text shrinks, so redraw knows how many old cells to blank.
    const std::size_t lengthBefore = text_.size();
    switch (action) {
      case EditAction::clearLine:
        text_.clear();
        redraw(0, lengthBefore, 0);
        break;
      case EditAction::deleteBack:
        // At the start of the line Backspace removes the first character instead: "abc" with the
        // cursor on a becomes "bc".
        if (cursor_ > 0) {
          text_.erase(cursor_ - 1, 1);
          redraw(cursor_ - 1, lengthBefore, cursor_ - 1);
        } else if (lengthBefore > 0) {
          text_.erase(0, 1);
          redraw(0, lengthBefore, 0);
        }
        break;
      case EditAction::deleteAtCursor:
        if (cursor_ < lengthBefore) {
          text_.erase(cursor_, 1);
          redraw(cursor_, lengthBefore, cursor_);
        }
        break;
      case EditAction::deleteToEnd:
        text_.erase(cursor_);
        redraw(cursor_, lengthBefore, cursor_);
        break;
      case EditAction::tab:
        // Fills up to the next multiple of 8 in the text, not on the screen: index 5 gets 3
        // spaces, index 8 gets 8. As typed spaces they overwrite what is there unless insert mode
        // is on.
        applyCharacters(std::string(tabStop_bytes - cursor_ % tabStop_bytes, ' '));
        break;
      case EditAction::toggleInsert:
        insertMode_ = !insertMode_;
        break;
      case EditAction::left:
        if (cursor_ > 0) {
          screen_.moveCursorBack();
          --cursor_;
        }
        break;
      case EditAction::right:
        if (cursor_ < lengthBefore) {
          // Writing the glyph that is already there moves the cursor one cell on, across a row's
          // end too.
          screen_.writeGlyph(static_cast<std::uint8_t>(text_[cursor_]));
          ++cursor_;
          resolvePendingWrap();
        } else {
          // Past the end, Right types a space. It waits in the batch like a typed character; run()
          // then ends insert mode, which makes no difference at the end of the text.
          batch_.push_back(' ');
        }
        break;
      case EditAction::home:
        moveTo(0);
        break;
      case EditAction::end:
        moveTo(lengthBefore);
        break;
      case EditAction::wordLeft:
        moveTo(wordLeftOf(cursor_));
        break;
      case EditAction::wordRight:
        moveTo(wordRightOf(cursor_));
        break;
      case EditAction::breakLine:
        moveToEnd();
        breakProgram();
        break;
      case EditAction::toggleKeyLine:
        screen_.toggleKeyLine();
        break;
      case EditAction::beep:
        screen_.beep();
        break;
      // run() handles typing and the end of the line itself, so those two do not get here.
      case EditAction::type:
      case EditAction::endLine:
      case EditAction::lineFeed:
      case EditAction::nothing:
        break;
    }
  }

  // Skips separators, then the word before them. In "go north" it goes from 8 to 3, and from 3 to
  // 0.
  std::size_t wordLeftOf(std::size_t i) const {
    while (i > 0 && !wordCharacter(text_[i - 1])) --i;
    while (i > 0 && wordCharacter(text_[i - 1])) --i;
    return i;
  }

  // Skips the rest of the word, then the separators after it: in "go north" from 0 to 3, and from
  // 3 to the end at 8.
  std::size_t wordRightOf(std::size_t i) const {
    while (i < text_.size() && wordCharacter(text_[i])) ++i;
    while (i < text_.size() && !wordCharacter(text_[i])) ++i;
    return i;
  }

  // Returns the whole text, also what stands right of the cursor, and leaves the screen cursor
  // where it was when Enter came.
  std::string endLine() {
    const int row = screen_.cursorRow();
    const int column = screen_.cursorColumn();
    moveToEnd();
    screen_.setCursorPosition(row, column);
    screen_.applyCursorVisibility();
    return text_;
  }

  void applyBatch() {
    if (batch_.empty()) return;
    applyCharacters(batch_);
    batch_.clear();
  }

  // Typed characters at cursor_, inserted or replacing; refused as a whole beyond the line's limit.
  void applyCharacters(const std::string& characters) {
    const std::size_t lengthBefore = text_.size();
    const std::size_t count = characters.size();
    // Overwriting grows the line just by what passes its end: 5 characters at index 8 of a 10-byte
    // line add 3, while inserting them adds 5.
    const std::size_t growth =
        insertMode_ ? count : (cursor_ + count > lengthBefore ? cursor_ + count - lengthBefore : 0);
    if (lengthBefore + growth > maxLine_bytes) {
      screen_.beep();
      return;
    }
    if (insertMode_) {
      text_.insert(cursor_, characters);
    } else {
      // The count is cut to what is left of the line, so at its end this appends.
      text_.replace(cursor_, std::min(count, lengthBefore - cursor_), characters);
    }
    redraw(cursor_, lengthBefore, cursor_ + count);
  }

  // Moving forward also means rewriting glyphs. From 2 to 6 in a 10-byte line, indexes 2 to 9 are
  // written and the cursor steps back 4.
  void moveTo(std::size_t index) { redraw(std::min(cursor_, index), text_.size(), index); }

  // Shows the text from index first on, blanks what a longer text covered, and puts the cursor on index.
  void redraw(std::size_t first, std::size_t oldLength, std::size_t index) {
    moveBack(cursor_ - first);
    writeText(first, text_.size());
    const std::size_t blanks = oldLength > text_.size() ? oldLength - text_.size() : 0;
    for (std::size_t i = 0; i < blanks; ++i) screen_.writeGlyph(' ');
    moveBack(text_.size() + blanks - index);
    cursor_ = index;
    resolvePendingWrap();
  }

  // The cursor just past the last column shows on the next row, where index cursor_ is shown.
  void resolvePendingWrap() {
    // On 80 columns this is column 81. Writing a glyph forces the wrap, and stepping back puts the
    // cursor on the cell just written.
    if (screen_.cursorColumn() != screen_.columns() + 1) return;
    screen_.writeGlyph(cursor_ < text_.size() ? static_cast<std::uint8_t>(text_[cursor_]) : ' ');
    screen_.moveCursorBack();
  }

  void moveToEnd() {
    writeText(cursor_, text_.size());
    cursor_ = text_.size();
  }

  void writeText(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) screen_.writeGlyph(static_cast<std::uint8_t>(text_[i]));
  }

  void moveBack(std::size_t cells) {
    for (std::size_t i = 0; i < cells; ++i) screen_.moveCursorBack();
  }

  TextScreen& screen_;
  Keyboard& keyboard_;
  std::string text_;
  // From 0 to text_.size(), the latter being the place after the last character.
  std::size_t cursor_ = 0;
  bool insertMode_ = false;
  // Typed characters that are in neither text_ nor the screen yet.
  std::string batch_;
};

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

void writeText(TextScreen& screen, std::string_view text) {
  for (char c : text) screen.writeCharacter(static_cast<std::uint8_t>(c));
}

}  // namespace

// An empty result means the key is ignored without a beep.
std::optional<EditAction> editActionOf(const KeyEvent& event) {
  if (event.kind == KeyEvent::Kind::ctrlBreak) return EditAction::breakLine;
  if (event.kind == KeyEvent::Kind::extendedKey && !inKeyTable(event.code)) return std::nullopt;
  for (const EditKeys& keys : editKeyTable) {
    if (keys.kind == event.kind && event.code >= keys.first && event.code <= keys.last) return keys.action;
  }
  // every other character is typed, and every other extended key of the key table beeps
  return event.kind == KeyEvent::Kind::character ? EditAction::type : EditAction::beep;
}

std::string editLine(TextScreen& screen, Keyboard& keyboard) {
  return LineEditor(screen, keyboard).run();
}

// Returns nothing when the line has too few or too many items. With count 2, `a, "b,c"` gives a
// and b,c; with count 1, `1,2` fails at the comma left over. An empty line is one empty item.
std::optional<std::vector<std::string>> splitItems(std::string_view line, int count) {
  std::vector<std::string> items;
  std::size_t at = 0;
  auto passBlanks = [&] {
    while (at < line.size() && blank(line[at])) ++at;
  };
  for (int i = 0; i < count; ++i) {
    passBlanks();
    if (at < line.size() && line[at] == '"') {
      // A quoted item keeps its commas and blanks. Without a closing quote it runs to the end of
      // the line.
      const std::size_t close = line.find('"', at + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close;
      items.emplace_back(line.substr(at + 1, end - at - 1));
      at = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      // Blanks before the item are already passed and trailing spaces are cut below, so "go , 5"
      // gives "go". A quote inside such an item is an ordinary character.
      const std::size_t end = std::min(line.find(',', at), line.size());
      std::string_view item = line.substr(at, end - at);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      items.emplace_back(item);
      at = end;
    }
    passBlanks();
    if (i + 1 < count) {
      // After a closing quote just blanks may come before the comma, so `"a"b,c` is refused.
      if (at >= line.size() || line[at] != ',') return std::nullopt;
      ++at;
    }
  }
  if (at != line.size()) return std::nullopt;
  return items;
}

std::vector<std::string> inputItems(TextScreen& screen, Keyboard& keyboard, std::string_view prompt,
                                    PromptStyle style, int count) {
  for (;;) {
    writeText(screen, prompt);
    if (!style.noQuestionMark) writeText(screen, "? ");
    const std::string line = editLine(screen, keyboard);
    if (!style.stayOnLine) screen.newline();
    if (std::optional<std::vector<std::string>> items = splitItems(line, count)) return *items;
    // Comes even with stayOnLine, so the message does not start on the input's row.
    screen.newline();
    writeText(screen, MessageTable::text(messageKey::redoFromStart));
    screen.newline();
  }
}

// Callers can rely on the sign alone, as the size is a byte difference. Bytes compare unsigned, so
// 0xE0 sorts after 'z', and a string that begins another sorts first: "AB" against "ABC" gives -1.
int compareStrings(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int difference = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    if (difference != 0) return difference;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace cavedart
