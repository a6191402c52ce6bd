/*
 * Checks the length of the generated beep by its samples and its pitch by its rising edges.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/window/beeper.hpp"

namespace cavedart::platform::window {
namespace {

TEST(WindowBeep, IsHalfASecondOfTheSpeakersSquareWave) {
  constexpr int sampleRate = 44100;
  const std::vector<std::int16_t> beep = speakerBeep(sampleRate);
  EXPECT_EQ(beep.size(), static_cast<std::size_t>(sampleRate / 2));
  int risingEdges = 0;
  // Each cycle counts once, where a negative sample is followed directly by a positive one; a zero
  // between them would hide the edge.
  for (std::size_t i = 1; i < beep.size(); ++i) risingEdges += beep[i - 1] < 0 && beep[i] > 0;
  // 1,193,182 Hz / 1331 is 896.5 Hz: 448 cycles in half a second.
  EXPECT_NEAR(risingEdges, 448, 1);
}

}  // namespace
}  // namespace cavedart::platform::window
