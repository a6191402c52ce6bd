#include "console/line_input.hpp"

#include <algorithm>
#include <cstddef>

#include "runtime/message_table.hpp"
#include "runtime/program_end.hpp"

namespace cavedart {
namespace {

constexpr std::size_t maxLine_bytes = 255;
constexpr std::size_t maxBatch_characters = 16;
constexpr std::size_t tabStop_bytes = 8;
constexpr int insertCursorStartLine = 4;

bool wordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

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

// The state of one line being edited; the screen cursor always stands on the cell of index k_.
class LineEditor {
 public:
  LineEditor(TextScreen& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}

  std::string run() {
    resolvePendingWrap();
    for (;;) {
      if (!keyWaiting()) {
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
      const std::optional<std::uint8_t> byte = keyboard_.readInputByte();
      if (!byte) {
        moveToEnd();
        raiseError(error::inputPastEndOfFile);
      }
      return KeyEvent::character(*byte);
    }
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
    const std::size_t n = text_.size();
    switch (action) {
      case EditAction::clearLine:
        text_.clear();
        redraw(0, n, 0);
        break;
      case EditAction::deleteBack:
        if (k_ > 0) {
          text_.erase(k_ - 1, 1);
          redraw(k_ - 1, n, k_ - 1);
        } else if (n > 0) {
          text_.erase(0, 1);
          redraw(0, n, 0);
        }
        break;
      case EditAction::deleteAtCursor:
        if (k_ < n) {
          text_.erase(k_, 1);
          redraw(k_, n, k_);
        }
        break;
      case EditAction::deleteToEnd:
        text_.erase(k_);
        redraw(k_, n, k_);
        break;
      case EditAction::tab:
        applyCharacters(std::string(tabStop_bytes - k_ % tabStop_bytes, ' '));
        break;
      case EditAction::toggleInsert:
        insertMode_ = !insertMode_;
        break;
      case EditAction::left:
        if (k_ > 0) {
          screen_.moveCursorBack();
          --k_;
        }
        break;
      case EditAction::right:
        if (k_ < n) {
          screen_.writeGlyph(static_cast<std::uint8_t>(text_[k_]));
          ++k_;
          resolvePendingWrap();
        } else {
          batch_.push_back(' ');
        }
        break;
      case EditAction::home:
        moveTo(0);
        break;
      case EditAction::end:
        moveTo(n);
        break;
      case EditAction::wordLeft:
        moveTo(wordLeftOf(k_));
        break;
      case EditAction::wordRight:
        moveTo(wordRightOf(k_));
        break;
      case EditAction::breakLine:
        moveToEnd();
        breakProgram();
      case EditAction::toggleKeyLine:
        screen_.toggleKeyLine();
        break;
      case EditAction::beep:
        screen_.beep();
        break;
      case EditAction::type:
      case EditAction::endLine:
      case EditAction::lineFeed:
      case EditAction::nothing:
        break;
    }
  }

  std::size_t wordLeftOf(std::size_t i) const {
    while (i > 0 && !wordCharacter(text_[i - 1])) --i;
    while (i > 0 && wordCharacter(text_[i - 1])) --i;
    return i;
  }

  std::size_t wordRightOf(std::size_t i) const {
    while (i < text_.size() && wordCharacter(text_[i])) ++i;
    while (i < text_.size() && !wordCharacter(text_[i])) ++i;
    return i;
  }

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

  // Typed characters at k_, inserted or replacing; refused as a whole beyond the line's limit.
  void applyCharacters(const std::string& characters) {
    const std::size_t n = text_.size();
    const std::size_t m = characters.size();
    const std::size_t growth = insertMode_ ? m : (k_ + m > n ? k_ + m - n : 0);
    if (n + growth > maxLine_bytes) {
      screen_.beep();
      return;
    }
    if (insertMode_) {
      text_.insert(k_, characters);
    } else {
      text_.replace(k_, std::min(m, n - k_), characters);
    }
    redraw(k_, n, k_ + m);
  }

  void moveTo(std::size_t k) { redraw(std::min(k_, k), text_.size(), k); }

  // Shows the text from index first on, blanks what a longer text covered, and puts the cursor on k.
  void redraw(std::size_t first, std::size_t oldLength, std::size_t k) {
    moveBack(k_ - first);
    writeText(first, text_.size());
    const std::size_t blanks = oldLength > text_.size() ? oldLength - text_.size() : 0;
    for (std::size_t i = 0; i < blanks; ++i) screen_.writeGlyph(' ');
    moveBack(text_.size() + blanks - k);
    k_ = k;
    resolvePendingWrap();
  }

  // The cursor just past the last column shows on the next row, where index k_ is shown.
  void resolvePendingWrap() {
    if (screen_.cursorColumn() != screen_.columns() + 1) return;
    screen_.writeGlyph(k_ < text_.size() ? static_cast<std::uint8_t>(text_[k_]) : ' ');
    screen_.moveCursorBack();
  }

  void moveToEnd() {
    writeText(k_, text_.size());
    k_ = text_.size();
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
  std::size_t k_ = 0;
  bool insertMode_ = false;
  std::string batch_;
};

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

void writeText(TextScreen& screen, std::string_view text) {
  for (char c : text) screen.writeCharacter(static_cast<std::uint8_t>(c));
}

}  // namespace

std::optional<EditAction> editActionOf(const KeyEvent& event) {
  switch (event.kind) {
    case KeyEvent::Kind::ctrlBreak:
      return EditAction::breakLine;
    case KeyEvent::Kind::character:
      switch (event.code) {
        case 13:
          return EditAction::endLine;
        case 27:
        case 21:
          return EditAction::clearLine;
        case 8:
          return EditAction::deleteBack;
        case 9:
          return EditAction::tab;
        case 18:
          return EditAction::toggleInsert;
        case 29:
          return EditAction::left;
        case 28:
          return EditAction::right;
        case 11:
          return EditAction::home;
        case 14:
          return EditAction::end;
        case 2:
          return EditAction::wordLeft;
        case 6:
          return EditAction::wordRight;
        case 5:
          return EditAction::deleteToEnd;
        case 10:
          return EditAction::lineFeed;
        case 3:
          return EditAction::breakLine;
        case 20:
          return EditAction::toggleKeyLine;
        case 7:
        case 12:
        case 30:
        case 31:
          return EditAction::beep;
        default:
          return EditAction::type;
      }
    case KeyEvent::Kind::extendedKey:
      if (!inKeyTable(event.code)) return std::nullopt;
      switch (event.code) {
        case 0x53:
          return EditAction::deleteAtCursor;
        case 0x52:
          return EditAction::toggleInsert;
        case 0x4B:
          return EditAction::left;
        case 0x4D:
          return EditAction::right;
        case 0x47:
          return EditAction::home;
        case 0x4F:
          return EditAction::end;
        case 0x73:
          return EditAction::wordLeft;
        case 0x74:
          return EditAction::wordRight;
        case 0x75:
          return EditAction::deleteToEnd;
        case 0x85:
        case 0x86:
          return EditAction::nothing;
        default:
          // F1..F10 do nothing; every other key of the table beeps
          return event.code >= 0x3B && event.code <= 0x44 ? EditAction::nothing : EditAction::beep;
      }
  }
  return std::nullopt;
}

std::string editLine(TextScreen& screen, Keyboard& keyboard) {
  return LineEditor(screen, keyboard).run();
}

std::optional<std::vector<std::string>> splitItems(std::string_view line, int count) {
  std::vector<std::string> items;
  std::size_t at = 0;
  auto passBlanks = [&] {
    while (at < line.size() && blank(line[at])) ++at;
  };
  for (int i = 0; i < count; ++i) {
    passBlanks();
    if (at < line.size() && line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close;
      items.emplace_back(line.substr(at + 1, end - at - 1));
      at = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      const std::size_t end = std::min(line.find(',', at), line.size());
      std::string_view item = line.substr(at, end - at);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      items.emplace_back(item);
      at = end;
    }
    passBlanks();
    if (i + 1 < count) {
      if (at >= line.size() || line[at] != ',') return std::nullopt;
      ++at;
    }
  }
  if (at != line.size()) return std::nullopt;
  return items;
}

std::vector<std::string> inputItems(TextScreen& screen, Keyboard& keyboard, std::string_view prompt,
                                    bool noQuestionMark, bool stayOnLine, int count) {
  for (;;) {
    writeText(screen, prompt);
    if (!noQuestionMark) writeText(screen, "? ");
    const std::string line = editLine(screen, keyboard);
    if (!stayOnLine) screen.newline();
    if (std::optional<std::vector<std::string>> items = splitItems(line, count)) return *items;
    screen.newline();
    writeText(screen, MessageTable::text(messageKey::redoFromStart));
    screen.newline();
  }
}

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
