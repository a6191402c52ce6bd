/*
 * Checks how InputQueue hands on scan bytes and keystrokes that arrive between two samples of the
 * keyboard. A program that looks only at the last scan byte would miss a key tapped between
 * samples, so the queue holds back the break of the last tap until the next sample. Keystrokes
 * have their own delivery call and do not wait.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/pc_keyboard/input_queue.hpp"

namespace cavedart::platform {
namespace {

struct Recorded final : KeyboardSink {
  std::vector<std::uint8_t> scanBytes;
  std::vector<KeyStroke> strokes;
  void scanByte(std::uint8_t byte) override { scanBytes.push_back(byte); }
  void keyStroke(const KeyStroke& stroke) override { strokes.push_back(stroke); }
};

using Bytes = std::vector<std::uint8_t>;

// For 0x1E 0x9E the first sample ends on 0x1E and the next on 0x9E. After 0x48, the bytes 0xE0
// 0xC8 belong to another key, so that break is not held.
TEST(InputQueue, EverySampleSeesTheKeysPressedSinceTheLastOne) {
  struct Case {
    const char* name;
    std::vector<Bytes> arrivals;  // what arrived before each sample
    Bytes sampled;                // the last scan byte at each sample
  };
  const Case cases[] = {
      {"a held grey arrow", {{0xE0, 0x48}, {}}, {0x48, 0x48}},
      {"a grey arrow tapped between two samples", {{0xE0, 0x48, 0xE0, 0xC8}, {}}, {0x48, 0xC8}},
      {"a release after the sample that saw the press", {{0xE0, 0x48}, {0xE0, 0xC8}}, {0x48, 0xC8}},
      {"a tap then a press again", {{0x48, 0xC8, 0x48}}, {0x48}},
      {"a tap of a key while another is held", {{0x48}, {0x1E, 0x9E}, {}}, {0x48, 0x1E, 0x9E}},
      {"the grey key's release does not undo the keypad key's press", {{0x48, 0xE0, 0xC8}}, {0xC8}},
      {"only the last tap is held back", {{0x1E, 0x9E, 0x01, 0x81}, {}}, {0x01, 0x81}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputQueue queue;
    Recorded sink;
    Bytes sampled;
    for (const Bytes& arrival : c.arrivals) {
      for (std::uint8_t byte : arrival) queue.scanByte(byte);
      queue.deliverAtSample(sink);
      // The sink keeps its bytes between samples, so one that brings nothing new reads the earlier
      // byte again, and 0 stands for none so far.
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
  EXPECT_TRUE(queue.holdsScanByte(0xB1));
  queue.deliverAtSample(sink);
  // Still two, so strokes already delivered are not sent a second time.
  EXPECT_EQ(sink.strokes.size(), 2u);
  // 0xB1 stays queued, because its press 0x31 is first seen at this sample.
  EXPECT_EQ(sink.scanBytes, (Bytes{0x31}));
}

}  // namespace
}  // namespace cavedart::platform
