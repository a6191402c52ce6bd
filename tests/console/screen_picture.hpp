#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "console/text_screen.hpp"
#include "hosts/scripted/scripted_platform.hpp"
#include "pc_text/code_page_437.hpp"
#include "pc_text/utf8.hpp"
#include "platform/display.hpp"

namespace cavedart {

// The part of a page a picture shows, counted from 1; a last row or column of 0 means the page's last.
struct PictureRegion {
  int firstRow = 1;
  int lastRow = 0;
  int firstColumn = 1;
  int lastColumn = 0;
};

// A letter for each attribute a test cares about; any other attribute shows as '?'.
using AttributeKey = std::map<std::uint8_t, char>;
inline const AttributeKey defaultAttributeKey = {{0x07, '.'}};

// Rows of a page as a picture: each line is the row's glyphs, '|', then a letter per cell for its
// attribute. The picture starts with a line break so that it compares with a raw string written as
//   R"(
//   AB  |WW..
//   )"
inline std::string screenPicture(std::span<const platform::Cell> cells, int columns, PictureRegion region,
                                 const AttributeKey& key = defaultAttributeKey) {
  const int rows = static_cast<int>(cells.size()) / columns;
  const int lastRow = region.lastRow == 0 ? rows : region.lastRow;
  const int lastColumn = region.lastColumn == 0 ? columns : region.lastColumn;
  std::string picture = "\n";
  for (int row = region.firstRow; row <= lastRow; ++row) {
    std::string attributes;
    for (int column = region.firstColumn; column <= lastColumn; ++column) {
      const platform::Cell& cell = cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
      platform::appendUtf8(platform::codePage437[cell.character], picture);
      const auto letter = key.find(cell.attribute);
      attributes += letter == key.end() ? '?' : letter->second;
    }
    picture += '|' + attributes + '\n';
  }
  return picture;
}

// Rows of a page as glyphs only, each row ended by '|'; for tests where attributes do not matter.
inline std::string screenText(const TextScreen& screen, int page, int firstRow, int lastRow) {
  std::string picture = "\n";
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      platform::appendUtf8(platform::codePage437[screen.cell(page, row, column).character], picture);
    }
    picture += "|\n";
  }
  return picture;
}

// A page of a text screen as a picture.
inline std::string screenPicture(const TextScreen& screen, int page, PictureRegion region,
                                 const AttributeKey& key = defaultAttributeKey) {
  const auto pageSize = static_cast<std::size_t>(screen.columns() * screen.rows());
  return screenPicture(std::span<const platform::Cell>(&screen.cell(page, 1, 1), pageSize), screen.columns(),
                       region, key);
}

// What a scripted display showed, as a picture.
inline std::string screenPicture(const platform::ScriptedDisplay::Shown& shown, PictureRegion region,
                                 const AttributeKey& key = defaultAttributeKey) {
  return screenPicture(shown.cells, shown.columns, region, key);
}

}  // namespace cavedart
