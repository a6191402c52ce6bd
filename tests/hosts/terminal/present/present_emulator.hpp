#pragma once

#include <vterm.h>

#include <string>
#include <string_view>

#include "hosts/terminal/present/colour_palette.hpp"
#include "hosts/terminal/present/presenter.hpp"

namespace cavedart::platform::terminal {

// A real terminal emulator (libvterm) that decodes what the presenter writes.
class Emulator {
 public:
  explicit Emulator(TerminalSize size);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes);
  void resize(TerminalSize size);

  // Counted from 0. The glyph is UTF-8; a cell never written reads as a blank.
  struct SeenCell {
    std::string glyph;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    VTermColor foreground{};
    VTermColor background{};
  };
  SeenCell cell(int row, int column) const;
  std::string rowText(int row) const;
  Rgb rgbOf(VTermColor colour) const;

  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool alternateScreen() const { return alternateScreen_; }
  VTermPos cursor() const;

 private:
  static int onTermProp(VTermProp prop, VTermValue* value, void* user);

  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool alternateScreen_ = false;
};

}  // namespace cavedart::platform::terminal

#include "tests/hosts/terminal/present/present_page.hpp"

namespace cavedart::platform::terminal {

// Where a page stands on the terminal, counted from 0, and how many columns a cell takes.
struct PagePlace {
  int top = 0;
  int left = 0;
  int cellColumns = 1;
};

// Expects the emulator to show the page at `place` as a truecolour UTF-8 presenter draws it, and
// nothing but black blanks around it. The page may hold only glyphs whose left column is the glyph itself.
void expectShowsPage(const Emulator& emulator, TerminalSize size, const TestPage& page, PagePlace place);

// UTF-8 of a code page 437 code's glyph.
std::string glyphText(std::uint8_t code);

}  // namespace cavedart::platform::terminal
