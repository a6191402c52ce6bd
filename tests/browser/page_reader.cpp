// Reads pictures of the page's canvas (raw RGBA, PageDots::width x height) for the browser tests and
// says, as one JSON line each, what they show: which of the native game's first frames the cave is
// (drawn by the same PageDots, compared cell by cell), whether the whole picture is that frame's,
// where the ship is, and the text of the cells as the font's glyphs read back.
//
// Usage: cavedart_page_reader FONT.psf PICTURE.rgba...
//
// With --replay, says how many cells of the picture differ from the page the native game shows at the
// recording's first prompt (or at its end, when it has none), the cursor's cell aside, and the first:
//        cavedart_page_reader FONT.psf --replay RECORDING PICTURE.rgba
// With --pages, says for each picture which of the pages the native game shows from the recording it is
// (counted from 0, the cursor's cell aside, so one picture may be several), in an array each:
//        cavedart_page_reader FONT.psf --pages RECORDING PICTURE.rgba...
// With --steered-recording, writes the recording of a game played natively (test_support's steered game):
//        cavedart_page_reader FONT.psf --steered-recording FRAME_NS WAIT_MS

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "screen_picture/font.hpp"
#include "screen_picture/page_dots.hpp"
#include "tests/browser/native_frames.hpp"
#include "tests/support/replayed_page.hpp"

namespace {

using namespace cavedart;
using platform::dots::Font;
using platform::dots::PageDots;
using platform::dots::Rgba;

constexpr int columns = 40;
constexpr int rows = 43;
constexpr int cellWidth = PageDots::textWidth / columns;
constexpr int cellHeight = 8;
constexpr int nativeFrames = 60;
constexpr Rgba yellow{0xFF, 0xFF, 0x55, 0xFF};

using Dots = std::vector<Rgba>;

struct CellPlace {
  int row;  // from 1
  int column;
  friend auto operator<=>(const CellPlace&, const CellPlace&) = default;
};

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Dots readPicture(const std::string& path) {
  std::vector<std::uint8_t> bytes = readFile(path);
  if (bytes.size() != PageDots::width * PageDots::height * sizeof(Rgba)) {
    throw std::runtime_error(path + " is not a picture of " + std::to_string(PageDots::width) + " x " +
                             std::to_string(PageDots::height) + " dots");
  }
  Dots dots(bytes.size() / sizeof(Rgba));
  for (std::size_t i = 0; i < dots.size(); ++i) {
    dots[i] = Rgba{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
  }
  return dots;
}

const Rgba& dotOf(const Dots& dots, CellPlace cell, int x, int y) {
  int left = PageDots::borderWidth + (cell.column - 1) * cellWidth;
  int top = PageDots::borderHeight + (cell.row - 1) * cellHeight;
  return dots[static_cast<std::size_t>((top + y) * PageDots::width + left + x)];
}

bool sameCell(const Dots& a, const Dots& b, CellPlace cell) {
  for (int y = 0; y < cellHeight; ++y) {
    for (int x = 0; x < cellWidth; ++x) {
      if (!(dotOf(a, cell, x, y) == dotOf(b, cell, x, y))) return false;
    }
  }
  return true;
}

bool holds(const Dots& dots, CellPlace cell, Rgba colour) {
  for (int y = 0; y < cellHeight; ++y) {
    for (int x = 0; x < cellWidth; ++x) {
      if (dotOf(dots, cell, x, y) == colour) return true;
    }
  }
  return false;
}

struct Ship {
  int row;  // of its middle, as the game counts
  int column;
};

// The yellow cells: the middle ">>" in flight, all five cells after a crash.
std::optional<Ship> shipOf(const Dots& dots) {
  std::map<int, int> leftmostOfRow;
  for (int row = 1; row <= rows; ++row) {
    for (int column = columns; column >= 1; --column) {
      if (holds(dots, {row, column}, yellow)) leftmostOfRow[row] = column;
    }
  }
  if (leftmostOfRow.size() == 1) return Ship{leftmostOfRow.begin()->first, leftmostOfRow.begin()->second};
  if (leftmostOfRow.size() == 3) {
    auto middle = std::next(leftmostOfRow.begin());
    return Ship{middle->first, middle->second};
  }
  return std::nullopt;
}

std::set<CellPlace> shipCells(const Ship& ship) {
  return {{ship.row - 1, ship.column - 1}, {ship.row - 1, ship.column},     {ship.row, ship.column},
          {ship.row, ship.column + 1},     {ship.row + 1, ship.column - 1}, {ship.row + 1, ship.column}};
}

// The character whose glyph the cell shows, in whichever of its two colours is the foreground.
char characterOf(const Dots& dots, CellPlace cell, const std::map<std::uint64_t, std::uint8_t>& codeOfGlyph) {
  Rgba first = dotOf(dots, cell, 0, 0);
  std::uint64_t inFirst = 0;
  std::uint64_t inOther = 0;
  for (int y = 0; y < cellHeight; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool isFirst = dotOf(dots, cell, 2 * x, y) == first;
      std::uint64_t bit = std::uint64_t{0x80} >> x << (8 * y);
      (isFirst ? inFirst : inOther) |= bit;
    }
  }
  for (std::uint64_t glyph : {inOther, inFirst}) {
    auto found = codeOfGlyph.find(glyph);
    if (found == codeOfGlyph.end()) continue;
    std::uint8_t code = found->second;
    return code >= 32 && code < 127 ? static_cast<char>(code) : '?';
  }
  return '?';
}

std::map<std::uint64_t, std::uint8_t> codesOfGlyphs(const Font& font) {
  std::map<std::uint64_t, std::uint8_t> codes;
  // The printable codes first, so that a glyph two codes share reads as the printable one
  for (int pass = 0; pass < 2; ++pass) {
    for (int code = 0; code < 256; ++code) {
      bool printable = code >= 32 && code < 127;
      if (printable != (pass == 0)) continue;
      std::uint64_t glyph = 0;
      auto rowsOfGlyph = font.glyph(static_cast<std::uint8_t>(code));
      for (int y = 0; y < cellHeight; ++y) glyph |= std::uint64_t{rowsOfGlyph[y]} << (8 * y);
      codes.emplace(glyph, static_cast<std::uint8_t>(code));
    }
  }
  return codes;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

Dots drawnPage(const Font& font, const test_support::ReplayedPage& page) {
  platform::DisplayFrame frame;
  frame.cells = page.cells;
  frame.columns = columns;
  frame.rows = rows;
  PageDots drawn(font);
  drawn.draw(frame, platform::dots::BlinkPhase{});
  return drawn.dots();
}

// The cells of the picture that are not the page's, the cursor's cell aside; the first of them.
int differencesFrom(const Dots& picture, const Dots& drawn, const test_support::ReplayedPage& page,
                    std::string& first) {
  int differences = 0;
  first = "null";
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (page.cursor.shown && page.cursor.row == row && page.cursor.column == column) continue;
      if (sameCell(picture, drawn, {row, column})) continue;
      if (differences++ == 0) first = "[" + std::to_string(row) + "," + std::to_string(column) + "]";
    }
  }
  return differences;
}

// Whether the picture is the page, the cursor's cell aside; it stops at the first cell that differs.
bool isPage(const Dots& picture, const Dots& drawn, const test_support::ReplayedPage& page) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (page.cursor.shown && page.cursor.row == row && page.cursor.column == column) continue;
      if (!sameCell(picture, drawn, {row, column})) return false;
    }
  }
  return true;
}

std::string textOf(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The cells of the picture that are not the page the recording shows natively at its prompt, as JSON.
int compareWithReplay(const Font& font, const std::string& recordingPath, const std::string& picturePath) {
  const test_support::ReplayedPage page =
      test_support::replayedPage(textOf(readFile(recordingPath)), test_support::PageOfReplay::firstPrompt);
  std::string first;
  const int differences = differencesFrom(readPicture(picturePath), drawnPage(font, page), page, first);
  std::cout << "{\"differences\":" << differences << ",\"first\":" << first << "}\n";
  return 0;
}

// For each picture, the indices of the pages of the native replay it is: a JSON array of arrays.
int findReplayedPages(const Font& font, const std::string& recordingPath, int argc, char** argv) {
  std::vector<test_support::ReplayedPage> pages;
  for (test_support::ReplayedPage& page : test_support::replayedPages(textOf(readFile(recordingPath)))) {
    if (page.cells.size() == static_cast<std::size_t>(columns * rows)) pages.push_back(std::move(page));
  }
  std::vector<Dots> drawn;
  for (const test_support::ReplayedPage& page : pages) drawn.push_back(drawnPage(font, page));
  std::string indices;
  std::string found;
  Dots previous;
  for (int i = 0; i < argc; ++i) {
    const Dots picture = readPicture(argv[i]);
    // A picture like the one before is the same pages: the page waits, or the next frame is not in yet
    if (i == 0 || picture != previous) {
      found.clear();
      for (std::size_t n = 0; n < pages.size(); ++n) {
        if (isPage(picture, drawn[n], pages[n])) found += (found.empty() ? "" : ",") + std::to_string(n);
      }
    }
    previous = picture;
    indices += (i == 0 ? "[" : ",[") + found + "]";
  }
  std::cout << "[" << indices << "]\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: cavedart_page_reader FONT.psf PICTURE.rgba...\n";
    return 2;
  }
  try {
    std::vector<std::uint8_t> fontBytes = readFile(argv[1]);
    Font font = platform::dots::parsePsf(fontBytes);
    if (argc == 5 && std::string(argv[2]) == "--replay") return compareWithReplay(font, argv[3], argv[4]);
    if (argc == 5 && std::string(argv[2]) == "--steered-recording") {
      std::cout << test_support::steeredGameRecording(std::stoi(argv[3]), std::stoi(argv[4]));
      return 0;
    }
    if (argc >= 4 && std::string(argv[2]) == "--pages")
      return findReplayedPages(font, argv[3], argc - 4, argv + 4);
    std::map<std::uint64_t, std::uint8_t> codeOfGlyph = codesOfGlyphs(font);
    std::vector<Dots> native;
    for (const browser_tests::ShownPage& page : browser_tests::nativeFirstFrames(nativeFrames)) {
      PageDots drawn(font);
      drawn.draw(page.frame, platform::dots::BlinkPhase{});
      native.push_back(drawn.dots());
    }
    std::set<CellPlace> nativeShip = shipCells(Ship{20, 20});

    for (int i = 2; i < argc; ++i) {
      Dots picture = readPicture(argv[i]);
      std::optional<Ship> ship = shipOf(picture);
      std::set<CellPlace> ignored = nativeShip;
      if (ship) ignored.merge(shipCells(*ship));

      // The frames whose cave, the ships aside, is this picture's, cell for cell; else the nearest
      std::string frames;
      std::string exact = "null";
      std::string nearest;
      int fewestDifferences = rows * columns + 1;
      for (std::size_t n = 0; n < native.size(); ++n) {
        int differences = 0;
        std::optional<CellPlace> first;
        for (int row = 1; row <= rows; ++row) {
          for (int column = 1; column <= columns; ++column) {
            if (ignored.contains({row, column}) || sameCell(picture, native[n], {row, column})) continue;
            ++differences;
            if (!first) first = CellPlace{row, column};
          }
        }
        if (differences == 0) frames += (frames.empty() ? "" : ",") + std::to_string(n);
        if (differences == 0 && picture == native[n]) exact = std::to_string(n);
        if (differences > 0 && differences < fewestDifferences) {
          fewestDifferences = differences;
          nearest = "{\"frame\":" + std::to_string(n) + ",\"cells\":" + std::to_string(differences) +
                    ",\"first\":[" + std::to_string(first->row) + "," + std::to_string(first->column) + "]}";
        }
      }

      std::string text;
      for (int row = 1; row <= rows; ++row) {
        std::string line;
        for (int column = 1; column <= columns; ++column) {
          line += characterOf(picture, {row, column}, codeOfGlyph);
        }
        text += (row == 1 ? "" : ",") + quoted(line);
      }
      std::cout << "{\"frames\":[" << frames << "],\"exactFrame\":" << exact
                << ",\"nearestOther\":" << (nearest.empty() ? "null" : nearest) << ",\"ship\":"
                << (ship ? "[" + std::to_string(ship->row) + "," + std::to_string(ship->column) + "]"
                         : "null")
                << ",\"text\":[" << text << "]}\n";
    }
  } catch (const std::exception& failure) {
    std::cerr << "cavedart_page_reader: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
