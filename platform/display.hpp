#pragma once

#include <cstdint>
#include <span>

namespace cavedart::platform {

// One character cell: a code page 437 code and a PC text attribute byte.
struct Cell {
  std::uint8_t character = 32;
  std::uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The classes of display adapter (and attached display) that decide which text geometries exist.
enum class DisplayClass {
  monochrome,  // MDA or Hercules
  cga,
  ega64k,              // EGA with 64 KB of display memory
  ega,                 // EGA with more memory, on a display of 350 lines or more
  egaOn200LineColour,  // EGA on a 200-line colour display
  mcga,
  vga,
};

// What the display shows when the program starts.
struct DisplayStartState {
  bool textMode = true;    // false: a graphics mode
  bool colourText = true;  // colour text rather than its black-and-white variant
  int columns = 80;
  int rows = 25;
  int page = 0;
  int cursorRow = 1;  // counted from 1
  int cursorColumn = 1;
  int cursorStartLine = 7;
  int cursorEndLine = 7;
};

struct CursorView {
  bool shown = false;
  int row = 1;  // counted from 1
  int column = 1;
  int startLine = 7;
  int endLine = 7;
  friend bool operator==(const CursorView&, const CursorView&) = default;
};

// The visible page as it is to be shown; the cells are row by row, `columns` a row.
struct DisplayFrame {
  std::span<const Cell> cells;
  int columns = 0;
  int rows = 0;
  bool colourEnabled = true;
  CursorView cursor;
  int border = 0;  // the border's colour number; 0, black, where the display shows no border
};

class Display {
 public:
  virtual ~Display() = default;
  virtual DisplayClass displayClass() const = 0;
  virtual DisplayStartState startState() const = 0;
  // Called whenever what is shown changes; a host copies what it needs and presents at its own pace.
  virtual void show(const DisplayFrame& frame) = 0;
  virtual void beep() = 0;
};

}  // namespace cavedart::platform
