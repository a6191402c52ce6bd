#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_handling/pc_host.hpp"

namespace cavedart::platform {
namespace {

// A host that presents nothing but its beeps, a frame at a time.
class BeepingHost final : public PcHost {
 public:
  void poll(KeyboardSink&) override {}
  void pollAtSample(KeyboardSink&) override {}
  void waitForInput() override {}
  bool inputIsConsole() const override { return true; }
  bool outputIsConsole() const override { return true; }
  std::optional<std::uint8_t> readInputByte() override { return std::nullopt; }
  void writeOutputByte(std::uint8_t byte) override { writeConsole(byte); }

  bool ringsWithFrame() { return beeps_.take(); }
  const ShownPage& page() const { return shown_; }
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
        if (event == 'b') {
          host.beep();
        } else {
          host.writeOutputByte(static_cast<std::uint8_t>(event));
          written += event;
        }
      }
      rings.push_back(host.ringsWithFrame());
    }
    EXPECT_EQ(rings, c.rings);
    EXPECT_EQ(host.page().console().written(), written);
  }
}

}  // namespace
}  // namespace cavedart::platform
