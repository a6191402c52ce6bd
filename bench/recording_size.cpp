// The size of an hour's recording at 18 frames a second, for ways of steering from none at all to a
// different key every frame, each with the key strokes a terminal's auto-repeat brings (about 30 a
// second while a key is held), and of a flood of typing at the prompt. Prints bytes for each.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "recordings/flight_writer.hpp"

namespace {

using namespace cavedart::platform;
using namespace cavedart::platform::recording;

constexpr int framesAnHour = 18 * 3600;
constexpr std::uint8_t arrows[] = {0x48, 0x50, 0x4B, 0x4D};

struct Style {
  const char* name;
  int shortestHold_frames;  // a key held this long at the least, then let go as long
  int longestHold_frames;
  bool letGo;
};

std::size_t hourOf(const Style& style) {
  std::size_t bytes = 0;
  FlightWriter writer(FlightHeader{.programVersion = "1.0.0"},
                      [&](std::string_view line) { bytes += line.size(); });
  std::mt19937 random(7);
  int frame = 0;
  double repeats = 0;
  if (style.longestHold_frames == 0) {
    for (; frame < framesAnHour; ++frame) writer.sample(Sample{0x9C, {}});
  }
  while (frame < framesAnHour) {
    const std::uint8_t make = arrows[random() % 4];
    const int hold =
        std::uniform_int_distribution<int>(style.shortestHold_frames, style.longestHold_frames)(random);
    for (int at = 0; at < hold && frame < framesAnHour; ++at, ++frame) {
      // auto-repeat at 30 a second against 18 frames: one or two strokes a frame
      repeats += 30.0 / 18.0;
      Sample sample{make, {}};
      for (; repeats >= 1; repeats -= 1) sample.strokes.push_back(KeyStroke{0xE0, make, true});
      writer.sample(sample);
    }
    if (!style.letGo) continue;
    const int rest =
        std::uniform_int_distribution<int>(style.shortestHold_frames, style.longestHold_frames)(random);
    for (int at = 0; at < rest && frame < framesAnHour; ++at, ++frame) {
      writer.sample(Sample{static_cast<std::uint8_t>(make | 0x80), {}});
    }
  }
  writer.end(0);
  return bytes;
}

// A flood of one key typed at the prompt (a paste, a key stuck, a key repeater): each key a poll that
// brings it and a wait that lasts no time.
std::size_t floodOf(std::size_t keys) {
  std::size_t bytes = 0;
  FlightWriter writer(FlightHeader{.programVersion = "1.0.0"},
                      [&](std::string_view line) { bytes += line.size(); });
  const KeyStroke typed[] = {KeyStroke{'a', 0x1E, false}};
  for (std::size_t key = 0; key < keys; ++key) {
    writer.poll(typed);
    writer.waited(0);
  }
  writer.end(0);
  return bytes;
}

}  // namespace

int main() {
  const std::vector<Style> styles = {
      {"no key at all", 0, 0, false},
      {"one key held all the hour", framesAnHour, framesAnHour, false},
      {"keys held 1 to 3 seconds, let go as long", 18, 54, true},
      {"keys held a quarter to one second, let go as long", 4, 18, true},
      {"a different key held every frame", 1, 1, false},
  };
  for (const Style& style : styles) std::printf("%-55s %8zu bytes\n", style.name, hourOf(style));
  std::printf("%-55s %8zu bytes\n", "16 MiB of one key typed at the prompt", floodOf(16 << 20));
  return 0;
}
