#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/present/glyph_output.hpp"
#include "hosts/terminal/present/terminal_traits.hpp"
#include "platform/display.hpp"

namespace cavedart::platform::terminal {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Turns the visible page into the bytes that show it on a terminal, centred. A cell is two columns
// wide where the terminal has twice the page's columns or more, else one, unless the player chose. Each call
// appends only what changed since the last picture (cells, colours, cursor), between the synchronized-output
// marks, and nothing at all when nothing changed. Around the picture the terminal is blank: black in colour
// (it clears in the current background, as today's terminals do), the default background in black and white.
// The cursor shows only where the frame shows it: an underline, or a block for a cursor that starts on the
// cell's middle line or above. It expects autowrap off (presentationEnter) and nothing else drawing on the
// terminal between two calls; after a resize, a suspend or anything else written to it, call invalidate().
class Presenter {
 public:
  // cellColumns: 1 or 2 terminal columns a cell, as the player chose; none: by the terminal's width.
  explicit Presenter(TerminalTraits traits, std::optional<int> cellColumns = std::nullopt);

  // The frame, or the too-small notice where the terminal cannot hold it even one column a cell.
  void present(const DisplayFrame& frame, TerminalSize size, std::string& out);

  // The notice for a terminal smaller than `needed`: the size needed and the size it has.
  void presentTooSmall(TerminalSize needed, TerminalSize size, std::string& out);

  // The terminal area that a page of columns × rows takes in a terminal of `size`.
  static TerminalSize sizeNeeded(int columns, int rows, TerminalSize size,
                                 std::optional<int> cellColumns = std::nullopt);
  // Whether a terminal of `size` holds that area; where it does not, present shows the notice.
  static bool fits(int columns, int rows, TerminalSize size, std::optional<int> cellColumns = std::nullopt);

  // The next call repaints everything on a cleared terminal.
  void invalidate();

  // A line of the host's own under the picture, centred, where the terminal has a row to spare;
  // empty for none. Returns whether it differs from the line shown: the next present shows it.
  bool setStatus(std::string_view text);
  // Whether a terminal of `size` has the row to spare under a page of `rows`.
  static bool statusFits(int rows, TerminalSize size) { return size.rows > rows; }

 private:
  struct Page {
    std::span<const Cell> cells;
    int columns = 0;
    int rows = 0;
    bool monochrome = false;
    CursorView cursor;
  };

  // Where a page stands on the terminal; a change clears the terminal and repaints.
  struct Placement {
    TerminalSize size;
    int top = 0;
    int left = 0;
    int cellColumns = 1;
    int columns = 0;
    int rows = 0;
    bool monochrome = false;
    friend bool operator==(const Placement&, const Placement&) = default;
  };

  // A cell's look in SGR terms; a colour of -1 is the terminal's default.
  struct Style {
    int foreground = -1;  // PC colour 0..15
    int background = -1;  // PC colour 0..7
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const Style&, const Style&) = default;
  };

  // What a cell shows: its style and the code whose glyph is drawn.
  struct Look {
    Style style;
    std::uint8_t code = 32;
  };
  static Look lookOf(Cell cell, bool monochrome);
  // Equal for cells that look the same: a blank is only its background.
  static Cell visualKey(Cell cell, bool monochrome);
  // The current style as clearing needs it: black, or the default background in black and white, and
  // no reverse video.
  Style eraseStyle(bool monochrome) const;

  void draw(const Page& page, TerminalSize size, int cellColumns, std::string& out);
  void drawRow(const Page& page, const Placement& placement, const GlyphTable& glyphs, int row,
               std::string& out);
  void drawCursor(const Page& page, const Placement& placement, std::string& out);
  void drawStatus(const Placement& placement, std::string& out);
  void rewriteGap(const Page& page, const Placement& placement, const GlyphTable& glyphs, int row,
                  int terminalColumn, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void setStyle(const Style& style, std::string& out);
  void appendColour(int pcColour, bool background, std::string& out) const;

  TerminalTraits traits_;
  std::optional<int> cellColumns_;
  GlyphTable narrowGlyphs_;
  GlyphTable wideGlyphs_;
  std::vector<Cell> noticeCells_;
  std::vector<Cell> rowKeys_;

  // What the terminal shows as the last output left it; empty where it is not known.
  std::optional<Placement> placement_;
  std::vector<Cell> shownCells_;      // the visual keys of the page's cells
  std::vector<Cell> presentedCells_;  // the page's cells as last presented; empty where not known
  Style style_;                       // known once a repaint has reset it
  std::optional<bool> cursorShown_;
  std::optional<int> cursorShape_;
  int cursorRow_ = -1;  // counted from 0; -1 where not known
  int cursorColumn_ = -1;
  std::string status_;
  std::string statusShown_;  // as the terminal shows it, where it has the row for it
};

}  // namespace cavedart::platform::terminal
