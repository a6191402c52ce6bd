/*
 * Checks the keyboard pause in its place between the physical keys and the queue: PhysicalKeyboard
 * turns events into bytes and strokes, KeyboardPause passes them on or drops strokes, and
 * InputQueue holds them for the next look. While the pause lasts a look gives nothing. The key
 * that ends it still has its scan bytes sampled but loses its stroke. The last test sends bare
 * bytes to KeyboardPause, which knows the Pause key by them alone.
 */
#include "keyboard/pc_keyboard/keyboard_pause.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <vector>

#include "keyboard/pc_keyboard/input_queue.hpp"
#include "keyboard/physical_keys/physical_keyboard.hpp"
#include "keyboard/physical_keys/usb_hid_keys.hpp"
#include "tests/support/key_sink_recorder.hpp"

namespace cavedart::platform {
namespace {

// USB HID usages, as PhysicalKeyboard takes them, and not the PC scan codes in the results: keyA
// is 0x04 here and is seen as 0x1E.
constexpr std::uint16_t keyA = 0x04, keyN = 0x11, keyY = 0x1C, enter = 0x28, escape = 0x29, space = 0x2C,
                        capsLock = 0x39, scrollLock = 0x47, up = 0x52, numLock = 0x53, leftCtrl = 0xE0,
                        leftShift = 0xE1;

struct Away {};  // the host's own pause: the player went away
using Input = std::variant<PhysicalKeyEvent, Away>;

Input press(std::uint16_t usage, char32_t text = 0) {
  return PhysicalKeyEvent{usage, KeyAction::press, text};
}
Input repeat(std::uint16_t usage, char32_t text = 0) {
  return PhysicalKeyEvent{usage, KeyAction::repeat, text};
}
Input release(std::uint16_t usage) {
  return PhysicalKeyEvent{usage, KeyAction::release, 0};
}
const Input pause = press(usage::pause);

// What the program got when it next looked at the keyboard; none: it was held, no frame ran.
struct Seen {
  std::uint8_t scanByte;
  std::vector<KeyStroke> strokes;
  friend bool operator==(const Seen&, const Seen&) = default;
};
using Look = std::optional<Seen>;
const Look frozen = std::nullopt;

std::ostream& operator<<(std::ostream& out, const Look& look) {
  if (!look) return out << "frozen";
  // The cast prints the byte as a number; a std::uint8_t would come out as a character.
  out << std::hex << int(look->scanByte) << std::dec;
  for (const KeyStroke& stroke : look->strokes) out << " " << stroke;
  return out;
}

// The keys that came before the program's next look, and what it saw then.
struct Moment {
  std::vector<Input> inputs;
  Look seen;
};

// A host's keyboard as every host chains it: physical keys, the service's pause, the queue. The
// program looks once a frame, or polls at a prompt; while paused the host holds it instead.
struct Chain {
  // Each member is built on the one above it, so the order of these three must stay.
  InputQueue queue;
  KeyboardPause pause{queue};
  PhysicalKeyboard keys{pause};
  // Kept from look to look, so a look without new bytes sees the old one again, as while an arrow
  // is held. It starts as Enter's release byte, which no case expects to see.
  std::uint8_t lastScanByte = 0x9C;

  Look look() {
    // Leaves the queue untouched while paused, so bytes that arrive meanwhile are still there for
    // the first look afterwards.
    if (pause.paused()) return frozen;
    KeySinkRecorder got;
    queue.deliverAtSample(got);
    if (!got.scanBytes.empty()) lastScanByte = got.scanBytes.back();
    return Seen{lastScanByte, got.strokes};
  }
};

TEST(KeyboardPause, HoldsTheProgramUntilTheNextKeyWhichItSwallows) {
  struct Case {
    const char* name;
    std::vector<Moment> moments;
  };
  // When a tap of A ends the pause, the first look gives 0x1E with no stroke and the next gives
  // the 0x9E that was kept back. At the prompt N ends the pause and loses its stroke, so Enter,
  // coming after it in the same moment, is queued as usual and only character 13 is seen. Pause
  // pressed a second time is seen as 0x45, the end of its first half.
  const Case cases[] = {
      {"Pause holds the flight where it stands",
       {{{press(space, ' ')}, Seen{0x39, {stroke(' ', 0x39)}}}, {{pause}, frozen}, {{}, frozen}}},
      {"the key that ends the pause is swallowed, its bytes sampled",
       {{{pause}, frozen}, {{press(keyA, 'a'), release(keyA)}, Seen{0x1E, {}}}, {{}, Seen{0x9E, {}}}}},
      {"the next key after that is queued again",
       {{{pause}, frozen},
        {{press(keyA, 'a')}, Seen{0x1E, {}}},
        {{repeat(keyA, 'a')}, Seen{0x1E, {stroke('a', 0x1E)}}}}},
      {"Ctrl with Pause is Ctrl-Break, and pauses nothing",
       {{{press(leftCtrl), pause}, Seen{0x46, {stroke(0, 0)}}}, {{}, Seen{0xC6, {}}}}},
      {"Shift, Ctrl, Alt and the locks alone do not end it",
       {{{pause}, frozen},
        {{press(leftShift), release(leftShift), press(leftCtrl), release(leftCtrl), press(capsLock),
          release(capsLock), press(numLock), release(numLock), press(scrollLock), release(scrollLock)},
         frozen}}},
      {"a key pressed with Ctrl ends it, its Ctrl code swallowed",
       {{{pause}, frozen}, {{press(leftCtrl), press(keyA, 'a')}, Seen{0x1E, {}}}}},
      {"Ctrl-Break ends it and is swallowed",
       {{{pause}, frozen}, {{press(leftCtrl), press(scrollLock)}, Seen{0x46, {}}}}},
      {"Pause again ends it",
       {{{pause}, frozen}, {{pause}, Seen{0x45, {}}}, {{press(keyA, 'a')}, Seen{0x1E, {stroke('a', 0x1E)}}}}},
      {"a release does not end it",
       {{{press(keyA, 'a')}, Seen{0x1E, {stroke('a', 0x1E)}}}, {{pause, release(keyA)}, frozen}}},
      {"at the prompt the keys typed while paused never reach the queue",
       {{{press(keyY, 'y'), release(keyY)}, Seen{0x15, {stroke('y', 0x15)}}},
        {{pause}, frozen},
        {{press(keyN, 'n'), release(keyN), press(enter), release(enter)}, Seen{0x1C, {stroke(13, 0x1C)}}}}},
      {"a held arrow steers no frame while paused, and its release is kept",
       {{{press(up)}, Seen{0x48, {stroke(0xE0, 0x48)}}},
        {{pause}, frozen},
        {{release(up)}, frozen},
        {{press(space, ' ')}, Seen{0x39, {}}}}},
      {"an arrow that ends the pause steers while it is held",
       {{{pause}, frozen},
        {{press(up)}, Seen{0x48, {}}},
        {{}, Seen{0x48, {}}},
        {{release(up)}, Seen{0xC8, {}}}}},
      {"Escape that ends the pause reaches the sample, as on the PC",
       {{{pause}, frozen}, {{press(escape), release(escape)}, Seen{0x01, {}}}}},
      {"the host's pause when its player is away ends as the key's does",
       {{{Away{}}, frozen}, {{press(keyA, 'a')}, Seen{0x1E, {}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chain chain;
    for (const Moment& moment : c.moments) {
      // The inputs of a moment all arrive before its single look, so a press and release in one
      // moment are a tap between two samples.
      for (const Input& input : moment.inputs) {
        if (const auto* key = std::get_if<PhysicalKeyEvent>(&input)) {
          chain.keys.handle(*key);
        } else {
          // Pauses directly, with no key event; the cases expect the next key to end it just the
          // same.
          chain.pause.pause();
        }
      }
      EXPECT_EQ(chain.look(), moment.seen);
    }
  }
}

TEST(KeyboardPause, ReadsThePauseFromTheBytesWhoeverSendsThem) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool paused;
  };
  // Only E1 1D before it makes 0x45 the Pause key; alone, after E0 or after a plain 1D it is
  // another key. The pause starts at that third byte, so the second half, E1 9D C5, must not end
  // it. After that 0x1E does end it, while E0 2A does not, since a grey key can send it as a Shift
  // nobody pressed.
  const Case cases[] = {
      {"the Pause key's first half", {0xE1, 0x1D, 0x45}, true},
      {"the whole Pause key", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, true},
      {"Num Lock's make alone", {0x45}, false},
      {"Ctrl and Num Lock", {0x1D, 0x45}, false},
      {"a grey key's prefix before 0x45", {0xE0, 0x45}, false},
      {"the key after the Pause key ends it", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x1E}, false},
      {"the fake Shift of a grey key does not", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0xE0, 0x2A}, true},
      {"Break ends it", {0xE1, 0x1D, 0x45, 0xE0, 0x46}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stands where the queue stands in Chain, so the bytes compared below are just what the pause
    // let through.
    KeySinkRecorder data;
    KeyboardPause service(data);
    for (std::uint8_t byte : c.bytes) service.scanByte(byte);
    EXPECT_EQ(service.paused(), c.paused);
    EXPECT_EQ(data.scanBytes, c.bytes) << "every byte reaches the data port";
  }
}

}  // namespace
}  // namespace cavedart::platform
