/*
 * Runs a libvterm terminal in memory so that tests can feed it a presenter's bytes and see what a
 * user would. Bytes go in through feed, libvterm updates its screen, and cell, rowText and rgbOf
 * read that screen back. Cursor and alternate-screen changes arrive separately, through the
 * onTermProp callback, in fields that the getters return. expectShowsPage builds on this and
 * compares the whole screen, margins included, with a page.
 */
#include "tests/hosts/terminal/present/present_emulator.hpp"

#include "pc_text/utf8.hpp"

namespace cavedart::platform::terminal {
namespace {}  // namespace

Emulator::Emulator(TerminalSize size) : vterm_(vterm_new(size.rows, size.columns)) {
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm keeps the pointer to this table and to the object, so the table is a member and an
  // Emulator cannot be copied.
  callbacks_.settermprop = &Emulator::onTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Without this the screen layer has no alternate buffer, and a switch to it would never reach
  // onTermProp.
  vterm_screen_enable_altscreen(screen_, 1);
  // The reset comes after the callbacks are set, so the initial cursor properties are reported
  // too.
  vterm_screen_reset(screen_, 1);
}

Emulator::~Emulator() {
  // Frees the screen and the state as well; both belong to the VTerm.
  vterm_free(vterm_);
}

void Emulator::feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void Emulator::resize(TerminalSize size) {
  vterm_set_size(vterm_, size.rows, size.columns);
}

Emulator::SeenCell Emulator::cell(int row, int column) const {
  VTermScreenCell seen{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &seen);
  SeenCell result;
  // A base character may be followed by combining ones; a zero ends the list unless it is full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && seen.chars[i] != 0; ++i)
    appendUtf8(static_cast<char32_t>(seen.chars[i]), result.glyph);
  if (result.glyph.empty()) result.glyph = " ";
  result.bold = seen.attrs.bold != 0;
  result.blink = seen.attrs.blink != 0;
  result.reverse = seen.attrs.reverse != 0;
  result.foreground = seen.fg;
  result.background = seen.bg;
  return result;
}

std::string Emulator::rowText(int row) const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  std::string text;
  for (int column = 0; column < columns; ++column) text += cell(row, column).glyph;
  return text;
}

// The conversion overwrites its argument, hence the copy by value.
Rgb Emulator::rgbOf(VTermColor colour) const {
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

VTermPos Emulator::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position;
}

int Emulator::onTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<Emulator*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      self->cursorVisible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      self->cursorShape_ = value->number;
      break;
    case VTERM_PROP_ALTSCREEN:
      self->alternateScreen_ = value->boolean != 0;
      break;
    default:
      break;
  }
  // Nonzero accepts the change; libvterm does not store a property that the callback refuses.
  return 1;
}

}  // namespace cavedart::platform::terminal

#include <gtest/gtest.h>

#include "pc_text/code_page_437.hpp"

namespace cavedart::platform::terminal {

std::string glyphText(std::uint8_t code) {
  std::string text;
  appendUtf8(codePage437[code], text);
  return text;
}

void expectShowsPage(const Emulator& emulator, TerminalSize size, const TestPage& page, PagePlace place) {
  int mismatches = 0;
  auto expect = [&](bool good, int row, int column, std::string_view what) {
    if (good) return;
    // Only the first five mismatches are printed, but all are counted for the check at the end.
    if (++mismatches <= 5) ADD_FAILURE() << what << " wrong at terminal row " << row << ", column " << column;
  };
  for (int row = 0; row < size.rows; ++row) {
    for (int column = 0; column < size.columns; ++column) {
      Emulator::SeenCell seen = emulator.cell(row, column);
      int pageRow = row - place.top;
      int pageColumn = (column - place.left) / place.cellColumns;
      // The column is tested directly because division rounds towards zero: with left 10 and two
      // columns a cell, column 9 gives page column 0.
      bool inside = pageRow >= 0 && pageRow < page.rows && column >= place.left &&
                    column < place.left + page.columns * place.cellColumns;
      if (!inside) {
        expect(seen.glyph == " " && emulator.rgbOf(seen.background) == vgaPalette[0], row, column, "margin");
        continue;
      }
      Cell cell = page.cells[static_cast<std::size_t>(pageRow) * page.columns + pageColumn];
      bool leftColumn = (column - place.left) % place.cellColumns == 0;
      expect(!leftColumn || seen.glyph == glyphText(cell.character), row, column, "glyph");
      // Bits 4 to 6 are the background and bit 7 is blink, so 0x8C is blinking colour 12 on 0.
      expect(emulator.rgbOf(seen.background) == vgaPalette[(cell.attribute >> 4) & 7], row, column,
             "background");
      if (cell.character == ' ' || cell.character == 0) continue;  // of a blank only the background shows
      expect(emulator.rgbOf(seen.foreground) == vgaPalette[cell.attribute & 15], row, column, "foreground");
      expect(seen.blink == ((cell.attribute & 0x80) != 0), row, column, "blink");
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace cavedart::platform::terminal
