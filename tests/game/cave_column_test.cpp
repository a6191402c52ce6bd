/*
 * Checks the cave's walls as nextColumnChar gives them, one cell a call. The fixture keeps the
 * grid, the generator and the wall depth from call to call, so a test moves through the cave by
 * asking for further columns. A column is asked for from row 1 down, because the call for row 1
 * moves the depth that the other rows are built from.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/cave_column.hpp"
#include "game/tile_grid.hpp"
#include "runtime/random_generator.hpp"
#include "tests/game/cave_kinds.hpp"

namespace cavedart {
namespace {

using testing::expectedColumnKinds;
using testing::kindOf;

class CaveColumnTest : public ::testing::Test {
 protected:
  void SetUp() override { loadTileGrid(grid_); }

  // One frame's new column, rows 1 to 40, as kinds.
  std::string frameColumnKinds() {
    std::string kinds;
    for (std::int16_t row = 1; row <= 40; ++row) {
      const std::string character = nextColumnChar(row, wallDepth_, grid_, random_);
      EXPECT_EQ(character.size(), 1u);
      // Without the cast, 0xF7 would be negative where char is signed, and kindOf would give '?'
      // in place of 'E'.
      kinds += kindOf(static_cast<unsigned char>(character.front()));
    }
    return kinds;
  }

  TileGrid grid_;
  RandomGenerator random_;
  std::int16_t wallDepth_ = 0;
};

TEST_F(CaveColumnTest, FirstFiveFramesStayAtDepthOne) {
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(frameColumnKinds(), "E......................................E");
    EXPECT_EQ(wallDepth_, 1);
  }
}

TEST_F(CaveColumnTest, RowsOtherThanOneNeverMoveTheDepthNorDraw) {
  for (const std::int16_t depth : {1, 9, 18}) {
    for (const std::int16_t row : {2, 20, 39, 40}) {
      wallDepth_ = depth;
      const std::uint32_t stateBefore = random_.state();
      nextColumnChar(row, wallDepth_, grid_, random_);
      EXPECT_EQ(wallDepth_, depth) << "row " << row;
      EXPECT_EQ(random_.state(), stateBefore) << "row " << row;
    }
  }
}

TEST_F(CaveColumnTest, EveryRowOfAFrameUsesTheDepthRowOneSet) {
  for (int frame = 1; frame <= 2000; ++frame) {
    const std::string kinds = frameColumnKinds();
    ASSERT_EQ(kinds, expectedColumnKinds(wallDepth_)) << "frame " << frame;
  }
}

TEST_F(CaveColumnTest, WalkStaysWithinItsBoundsAndIsClampedThere) {
  constexpr std::int16_t row = 1;
  int framesAtBound = 0;
  int framesStayingAtBound = 0;
  bool sawShallowest = false;
  bool sawDeepest = false;
  // The depth starts at 0, outside its range of 1 to 18; this first call brings it inside, so that
  // `before` is a true depth from frame 2 on.
  nextColumnChar(row, wallDepth_, grid_, random_);
  for (int frame = 2; frame <= 1'000'000; ++frame) {
    const std::int16_t before = wallDepth_;
    nextColumnChar(row, wallDepth_, grid_, random_);
    ASSERT_GE(wallDepth_, 1) << "frame " << frame;
    ASSERT_LE(wallDepth_, 18) << "frame " << frame;
    ASSERT_LE(std::abs(wallDepth_ - before), 1) << "frame " << frame;
    if (before == 1 || before == 18) {
      ++framesAtBound;
      if (wallDepth_ == before) ++framesStayingAtBound;
    }
    sawShallowest = sawShallowest || wallDepth_ == 1;
    sawDeepest = sawDeepest || wallDepth_ == 18;
  }
  EXPECT_TRUE(sawShallowest);
  EXPECT_TRUE(sawDeepest);
  ASSERT_GT(framesAtBound, 10'000);
  const double stayRatio = static_cast<double>(framesStayingAtBound) / framesAtBound;
  // With steps of -1, 0 and +1 equally likely, two of the three leave the depth at a bound: the 0,
  // and the step outwards that is clamped.
  EXPECT_NEAR(stayRatio, 2.0 / 3.0, 0.02);
}

}  // namespace
}  // namespace cavedart
