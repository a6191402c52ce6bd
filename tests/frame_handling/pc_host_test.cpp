/*
 * Checks when a PC host rings and whether it holds the game once the player has left. A small host
 * with no real keyboard or console opens inherited parts of PcHost to the tests, which send it
 * beeps and console bytes and then take the ring once a frame. Taking the ring also clears it, so
 * the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_handling/pc_host.hpp"

namespace cavedart::platform {
namespace {

// A host that presents nothing but its beeps, a frame at a time.
class BeepingHost final : public PcHost {
 public:
  explicit BeepingHost(PlayerChoices choices = {}) : PcHost(choices) {}
  void poll(KeyboardSink&) override {}
  void pollAtSample(KeyboardSink&) override {}
  void waitForInput() override {}
  bool inputIsConsole() const override { return true; }
  bool outputIsConsole() const override { return true; }
  std::optional<std::uint8_t> readInputByte() override { return std::nullopt; }
  void writeOutputByte(std::uint8_t byte) override { writeConsole(byte); }

  // Call this once a frame: a second call with no new beep between gives false.
  bool ringsWithFrame() { return beeps_.take(); }
  const ShownPage& page() const { return shown_; }
  void leave() { playerLeft(); }
  bool holdsTheGame() const { return paused(); }
};

TEST(PcHost, TheBeepsOfAFrameRingOnceWithIt) {
  struct Case {
    const char* name;
    std::vector<std::string> frames;  // per frame: 'b' a beep, else a byte written to the console
    std::vector<bool> rings;
  };
  const Case cases[] = {
      {"no beep, no ring", {"", "ok"}, {false, false}},
      {"a beep rings with its frame, not after", {"b", ""}, {true, false}},
      {"many beeps in a frame ring once", {"bbbb", ""}, {true, false}},
      {"a bell in the console's text rings", {"no\a", ""}, {true, false}},
      {"a beep and a bell in one frame ring once", {"b\a", ""}, {true, false}},
      {"each frame's beeps ring with it", {"b", "\a", "b"}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeepingHost host;
    std::string written;
    std::vector<bool> rings;
    for (const std::string& frame : c.frames) {
      for (char event : frame) {
        // The letter b stands for a call of beep() and is not written, so for "b\a" the console
        // must hold the bell alone.
        if (event == 'b') {
          host.beep();
        } else {
          host.writeOutputByte(static_cast<std::uint8_t>(event));
          written += event;
        }
      }
      // Taken even for a frame without events, which shows that the ring of the frame before is
      // gone.
      rings.push_back(host.ringsWithFrame());
    }
    EXPECT_EQ(rings, c.rings);
    EXPECT_EQ(host.page().console().written(), written);
  }
}

TEST(PcHost, WhatThePlayerChoseOfBeepsAndOfPausingWhenAway) {
  struct Case {
    const char* name;
    PlayerChoices choices;
    bool rings;
    bool pausedWhenLeft;
  };
  const Case cases[] = {
      {"as it comes", {}, true, true},
      {"quiet: neither a beep nor a bell rings", {.quiet = true}, false, true},
      {"flying on when away", {.pauseWhenAway = false}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeepingHost beeped(c.choices);
    beeped.beep();
    EXPECT_EQ(beeped.ringsWithFrame(), c.rings);
    // The take above emptied the beeps, so a ring from here on can come only from the bell byte.
    beeped.writeOutputByte('\a');
    EXPECT_EQ(beeped.ringsWithFrame(), c.rings);
    EXPECT_EQ(beeped.page().console().written(), "\a") << "the bell is written all the same";
    // Checked before leaving as well, so that a hold seen afterwards is known to come from
    // leave().
    EXPECT_FALSE(beeped.holdsTheGame());
    beeped.leave();
    EXPECT_EQ(beeped.holdsTheGame(), c.pausedWhenLeft);
  }
}

}  // namespace
}  // namespace cavedart::platform
