// Arbitrary key events or redirected bytes typed at a prompt on the game's 40 x 43 screen: the line input
// must never crash, never hold more than 255 bytes, and never write outside the page it draws on.
//
// Input: a flags byte (item count, the two switches, redirection, the editor alone), the start row and
// column, a prompt length and the prompt, then either the bytes of redirected standard input or key events: 0
// s is the key without a character s (0 0 is Ctrl-Break, 0 FF starts the next keyboard step), any other byte
// a character key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.hpp"
#include "console/line_input.hpp"
#include "console/text_screen.hpp"
#include "hosts/scripted/scripted_platform.hpp"
#include "runtime/program_end.hpp"

namespace {

using namespace cavedart;

constexpr int columns = 40;
constexpr int rows = 43;
constexpr int drawnPage = 1;
constexpr std::size_t maxLine_bytes = 255;

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "violated: %s\n", what);
  std::abort();
}

// Checks every frame it is asked to show, and keeps none of them.
class CheckingDisplay final : public platform::Display {
 public:
  platform::DisplayClass displayClass() const override { return platform::DisplayClass::vga; }
  platform::DisplayStartState startState() const override { return {}; }
  void show(const platform::DisplayFrame& frame) override {
    check(frame.cells.size() == static_cast<std::size_t>(frame.columns * frame.rows), "frame size");
    if (!frame.cursor.shown) return;
    check(frame.cursor.row >= 1 && frame.cursor.row <= frame.rows, "shown cursor row");
    check(frame.cursor.column >= 1 && frame.cursor.column <= frame.columns, "shown cursor column");
  }
  void beep() override {}
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ == size_; }
  std::uint8_t next() { return done() ? 0 : data_[at_++]; }
  std::string rest() {
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void scriptKeys(Reader& input, platform::ScriptedKeyboard& keyboard) {
  platform::ScriptedKeyboard::Step step;
  while (!input.done()) {
    const std::uint8_t byte = input.next();
    if (byte != 0) {
      step.strokes.push_back({byte, 0});
      continue;
    }
    const std::uint8_t scanCode = input.next();
    if (scanCode == 0xFF) {
      keyboard.addStep(std::move(step));
      step = {};
    } else {
      step.strokes.push_back({0, scanCode});
    }
  }
  keyboard.addStep(std::move(step));
}

bool pageBlank(const TextScreen& screen, int page) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (screen.cell(page, r, c) != platform::Cell{}) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader input(data, size);
  const std::uint8_t flags = input.next();
  const int count = 1 + (flags & 3);
  const bool noQuestionMark = (flags & 4) != 0;
  const bool stayOnLine = (flags & 8) != 0;
  const bool redirect = (flags & 16) != 0;
  const bool editOnly = (flags & 32) != 0;
  const int startRow = 1 + input.next() % rows;
  const int startColumn = 1 + input.next() % columns;
  std::string prompt;
  for (int length = input.next() % 24; length > 0; --length)
    prompt.push_back(static_cast<char>(input.next()));

  CheckingDisplay display;
  platform::ScriptedKeyboard device;
  platform::ScriptedStreams streams;
  ConsoleRedirected redirected{redirect, false};
  if (redirect) {
    streams.redirectInput(input.rest());
  } else {
    scriptKeys(input, device);
  }
  TextScreen screen(display);
  Keyboard keyboard(device, streams, redirected);
  screen.setSize(columns, rows);
  screen.setTextMode(0, omitted, drawnPage, drawnPage);
  screen.locate(startRow, startColumn);

  try {
    while (editOnly) {
      check(editLine(screen, keyboard).size() <= maxLine_bytes, "a line of at most 255 bytes");
    }
    for (;;) {
      const std::vector<std::string> items = inputItems(
          screen, keyboard, prompt, {.noQuestionMark = noQuestionMark, .stayOnLine = stayOnLine}, count);
      check(items.size() == static_cast<std::size_t>(count), "item count");
      std::size_t total_bytes = 0;
      for (const std::string& item : items) total_bytes += item.size();
      check(total_bytes <= maxLine_bytes, "items hold no more than the line");
    }
  } catch (const ProgramEnd&) {
    // a break, or the end of redirected input
  } catch (const platform::ScriptExhausted&) {
    // every key was used
  }

  check(screen.cursorRow() >= 1 && screen.cursorRow() <= rows, "cursor row");
  check(screen.cursorColumn() >= 1 && screen.cursorColumn() <= columns + 1, "cursor column");
  for (int page = 0; page < screen.pageCount(); ++page) {
    if (page != drawnPage) check(pageBlank(screen, page), "nothing drawn outside the active page");
  }
  return 0;
}
