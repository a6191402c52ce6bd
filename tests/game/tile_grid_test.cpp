/*
 * Checks a loaded tile grid column by column, and the reading of the cave patterns. The fixture
 * loads a new grid before each test, and columnKinds turns a column into one letter a row, so that
 * a whole column compares as a string. Grid rows and columns count from 1. The pattern tests use a
 * reader of their own and need no grid.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "game/cave_patterns.hpp"
#include "game/tile_grid.hpp"
#include "runtime/program_end.hpp"
#include "tests/game/cave_kinds.hpp"
#include "tests/support/error_of.hpp"

namespace cavedart {
namespace {

using testing::expectedColumnKinds;
using testing::kindOf;

std::string columnKinds(const TileGrid& grid, int column) {
  std::string kinds;
  for (int row = 1; row <= TileGrid::rows; ++row) kinds += kindOf(grid(column, row));
  return kinds;
}

class TileGridTest : public ::testing::Test {
 protected:
  void SetUp() override { loadTileGrid(grid_); }
  TileGrid grid_;
};

TEST_F(TileGridTest, EdgeColumnHasOnlyTheTwoEdges) {
  EXPECT_EQ(columnKinds(grid_, 1), "E......................................E");
}

TEST_F(TileGridTest, DeepestColumnInUseLeavesAFourRowPassage) {
  // Row 18 is the upper edge and row 41 - 18 = 23 the lower, which leaves rows 19 to 22 open.
  EXPECT_EQ(columnKinds(grid_, 18), "RRRRRRRRRRRRRRRRRE....ERRRRRRRRRRRRRRRRR");
}

TEST_F(TileGridTest, EveryColumnIsRockEdgePassageEdgeRock) {
  for (int column = 1; column <= TileGrid::columns; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(columnKinds(grid_, column), expectedColumnKinds(column));
  }
}

TEST_F(TileGridTest, FloorMirrorsTheCeiling) {
  for (int column = 1; column <= TileGrid::columns; ++column) {
    for (int row = 1; row <= TileGrid::rows; ++row) {
      // A row and its mirror add up to 41: row 1 pairs with 40, and row 20 with 21.
      ASSERT_EQ(grid_(column, row), grid_(column, 41 - row)) << "column " << column << " row " << row;
    }
  }
}

TEST_F(TileGridTest, RockIsThePatternsCharacterNotAGlyph) {
  EXPECT_EQ(grid_(4, 1), '*');   // pattern 1, character 4
  EXPECT_EQ(grid_(2, 1), 0xB2);  // a byte above 127 stays positive
  EXPECT_EQ(grid_(20, 40), 0xB2);
}

TEST(CavePatterns, ReaderRunsOutAfterTwentyUntilRewound) {
  PatternReader reader;
  for (const std::string_view pattern : cavePatterns) EXPECT_EQ(reader.read(), pattern);
  // The loop has taken the last pattern, so this read finds none left until the reader is rewound.
  EXPECT_EQ(errorOf([&] { reader.read(); }), error::outOfData);
  reader.rewind();
  EXPECT_EQ(reader.read(), cavePatterns[0]);
}

TEST(CavePatterns, CharacterCodeOfAnEmptyStringIsIllegal) {
  EXPECT_EQ(characterCode("\xF7"), 0xF7);
  EXPECT_EQ(errorOf([] { characterCode(""); }), error::illegalFunctionCall);
}

}  // namespace
}  // namespace cavedart
