/*
 * Checks when InputQueue hands its scan bytes and keystrokes to a sink. Scan bytes wait for
 * deliverAtSample, and the program sees only the last one delivered, so a tap between two samples
 * would go unseen; the queue keeps back its release until the following sample. Keystrokes can be
 * taken sooner through deliverStrokes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "keyboard/pc_keyboard/input_queue.hpp"

namespace cavedart::platform {
namespace {

struct Recorded final : KeyboardSink {
  std::vector<std::uint8_t> scanBytes;
  std::vector<KeyStroke> strokes;
  void scanByte(std::uint8_t byte) override { scanBytes.push_back(byte); }
  void keyStroke(const KeyStroke& stroke) override { strokes.push_back(stroke); }
};

using Bytes = std::vector<std::uint8_t>;

// The up arrow pressed, far more taps of A than the queue keeps, and the up arrow let go.
Bytes tapUnderAFlood() {
  Bytes bytes{0xE0, 0x48};
  // Two bytes a turn make the flood twice the capacity, so the arrow's make is pushed out from the
  // front. The case still expects 0x48 at the first sample and 0xC8 at the next.
  for (std::size_t i = 0; i < InputQueue::scanByteCapacity; ++i) bytes.insert(bytes.end(), {0x1E, 0x9E});
  bytes.insert(bytes.end(), {0xE0, 0xC8});
  return bytes;
}

TEST(InputQueue, EverySampleSeesTheKeysPressedSinceTheLastOne) {
  struct Case {
    const char* name;
    std::vector<Bytes> arrivals;  // what arrived before each sample
    Bytes sampled;                // the last scan byte at each sample
  };
  // With 1E 9E 01 81 only the last tap is split: the first sample ends on 0x01 and the second
  // brings 0x81. A release is not kept back when an earlier sample saw the key go down, as in 48
  // and then 48 C8, nor when it belongs to another key, as E0 C8 after a plain 48.
  const Case cases[] = {
      {"a held grey arrow", {{0xE0, 0x48}, {}}, {0x48, 0x48}},
      {"a grey arrow tapped between two samples", {{0xE0, 0x48, 0xE0, 0xC8}, {}}, {0x48, 0xC8}},
      {"a release after the sample that saw the press", {{0xE0, 0x48}, {0xE0, 0xC8}}, {0x48, 0xC8}},
      {"a tap then a press again", {{0x48, 0xC8, 0x48}}, {0x48}},
      {"a tap of a key while another is held", {{0x48}, {0x1E, 0x9E}, {}}, {0x48, 0x1E, 0x9E}},
      {"the grey key's release does not undo the keypad key's press", {{0x48, 0xE0, 0xC8}}, {0xC8}},
      {"only the last tap is held back", {{0x1E, 0x9E, 0x01, 0x81}, {}}, {0x01, 0x81}},
      {"a repeat and the release of a held key in one frame", {{0x48}, {0x48, 0xC8}}, {0x48, 0xC8}},
      {"a grey key's repeat and release", {{0xE0, 0x48}, {0xE0, 0x48, 0xE0, 0xC8}}, {0x48, 0xC8}},
      {"repeats, a release and a new tap in one frame",
       {{0x48}, {0x48, 0xC8, 0x48, 0xC8}, {}},
       {0x48, 0x48, 0xC8}},
      {"a tap with a press and its repeat", {{0x48, 0x48, 0xC8}, {}}, {0x48, 0xC8}},
      {"a tap whose make the flood after it pushed out", {tapUnderAFlood(), {}}, {0x48, 0xC8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputQueue queue;
    Recorded sink;
    Bytes sampled;
    for (const Bytes& arrival : c.arrivals) {
      for (std::uint8_t byte : arrival) queue.scanByte(byte);
      queue.deliverAtSample(sink);
      // The sink keeps its bytes from sample to sample, so one that brings nothing reads the
      // previous byte again, as with a held arrow.
      sampled.push_back(sink.scanBytes.empty() ? 0 : sink.scanBytes.back());
    }
    EXPECT_EQ(sampled, c.sampled);
  }
}

TEST(InputQueue, KeyEventsNeverWaitForASample) {
  InputQueue queue;
  Recorded sink;
  queue.scanByte(0x31);
  queue.keyStroke(KeyStroke{'n', 0x31, true});
  queue.scanByte(0xB1);
  queue.keyStroke(KeyStroke{13, 0x1C, true});
  queue.deliverStrokes(sink);
  EXPECT_EQ(sink.strokes.size(), 2u);
  EXPECT_TRUE(sink.scanBytes.empty()) << "scan bytes wait for the sample";
  EXPECT_TRUE(queue.pressedSinceSample(0x31));
  queue.deliverAtSample(sink);
  // Still two: strokes already delivered do not come a second time.
  EXPECT_EQ(sink.strokes.size(), 2u);
  // The release 0xB1 stays queued, because this sample is the first to see the press.
  EXPECT_EQ(sink.scanBytes, (Bytes{0x31}));
  EXPECT_FALSE(queue.pressedSinceSample(0x31)) << "the sample saw the press";
}

TEST(InputQueue, AFloodOfKeyEventsKeepsAsManyAsTheKeyboardQueueHolds) {
  InputQueue queue;
  Recorded sink;
  // The bound is inclusive, so this is already one stroke more than the queue keeps, and the Enter
  // after it is another. The oldest are kept, so the last one delivered is an 'a'.
  for (std::size_t i = 0; i <= InputQueue::strokeCapacity; ++i) queue.keyStroke(KeyStroke{'a', 0x1E, true});
  queue.keyStroke(KeyStroke{13, 0x1C, true});
  queue.deliverStrokes(sink);
  ASSERT_EQ(sink.strokes.size(), InputQueue::strokeCapacity);
  EXPECT_EQ(sink.strokes.back().character, 'a') << "the newest are dropped, as the keyboard drops them";
}

}  // namespace
}  // namespace cavedart::platform
