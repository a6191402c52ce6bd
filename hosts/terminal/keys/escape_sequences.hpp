#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "keyboard/pc_keyboard/pc_keys.hpp"

namespace cavedart::platform::terminal {

// A key sequence in its plain form, without the modifier parameter (CSI 1 ; MODS A is CSI A with MODS).
struct SequenceRow {
  std::string_view bytes;
  Key key;
  Modifiers modifiers;
};

// The sequences of the terminals without key releases; the protocol with releases uses them too.
inline constexpr auto legacySequences = std::to_array<SequenceRow>({
    {"\x1b[A", Key::up, modifier::none},
    {"\x1b[B", Key::down, modifier::none},
    {"\x1b[C", Key::right, modifier::none},
    {"\x1b[D", Key::left, modifier::none},
    {"\x1b[E", Key::keypad5, modifier::none},
    {"\x1b[F", Key::end, modifier::none},
    {"\x1b[G", Key::keypad5, modifier::none},
    {"\x1b[H", Key::home, modifier::none},
    {"\x1bOA", Key::up, modifier::none},
    {"\x1bOB", Key::down, modifier::none},
    {"\x1bOC", Key::right, modifier::none},
    {"\x1bOD", Key::left, modifier::none},
    {"\x1bOE", Key::keypad5, modifier::none},
    {"\x1bOF", Key::end, modifier::none},
    {"\x1bOH", Key::home, modifier::none},
    {"\x1bOP", Key::f1, modifier::none},
    {"\x1bOQ", Key::f2, modifier::none},
    {"\x1bOR", Key::f3, modifier::none},
    {"\x1bOS", Key::f4, modifier::none},
    {"\x1b[P", Key::f1, modifier::none},  // the forms with modifiers: CSI 1 ; MODS P
    {"\x1b[Q", Key::f2, modifier::none},
    {"\x1b[R", Key::f3, modifier::none},
    {"\x1b[S", Key::f4, modifier::none},
    {"\x1b[Z", Key::tab, modifier::shift},
    {"\x1b[1~", Key::home, modifier::none},
    {"\x1b[2~", Key::insert, modifier::none},
    {"\x1b[3~", Key::deleteKey, modifier::none},
    {"\x1b[4~", Key::end, modifier::none},
    {"\x1b[5~", Key::pageUp, modifier::none},
    {"\x1b[6~", Key::pageDown, modifier::none},
    {"\x1b[7~", Key::home, modifier::none},
    {"\x1b[8~", Key::end, modifier::none},
    {"\x1b[11~", Key::f1, modifier::none},
    {"\x1b[12~", Key::f2, modifier::none},
    {"\x1b[13~", Key::f3, modifier::none},
    {"\x1b[14~", Key::f4, modifier::none},
    {"\x1b[15~", Key::f5, modifier::none},
    {"\x1b[17~", Key::f6, modifier::none},
    {"\x1b[18~", Key::f7, modifier::none},
    {"\x1b[19~", Key::f8, modifier::none},
    {"\x1b[20~", Key::f9, modifier::none},
    {"\x1b[21~", Key::f10, modifier::none},
    {"\x1b[23~", Key::f11, modifier::none},
    {"\x1b[24~", Key::f12, modifier::none},
    {"\x1b[[A", Key::f1, modifier::none},  // the Linux console's F1 .. F5
    {"\x1b[[B", Key::f2, modifier::none},
    {"\x1b[[C", Key::f3, modifier::none},
    {"\x1b[[D", Key::f4, modifier::none},
    {"\x1b[[E", Key::f5, modifier::none},
});
static_assert(legacySequences.size() == 49);

enum class KeyEventType : std::uint8_t {
  unstated,  // the terminal said nothing: a press, or an auto-repeat whose release is never reported
  press,
  repeat,
  release,
};

// One key as a sequence reports it.
struct KeyReport {
  static constexpr std::size_t maxText = 16;

  std::optional<Key> key;  // none for a key that has no place on a PC keyboard
  bool pauseKey = false;   // the Pause key, which sends bytes of its own, not a key of the table
  Modifiers modifiers = modifier::none;
  KeyEventType event = KeyEventType::unstated;
  std::array<char32_t, maxText> text{};  // what the key typed, where the terminal said so
  std::size_t textLength = 0;
};

enum class ScanOutcome : std::uint8_t {
  key,               // a key sequence, described by `report`
  protocolFlags,     // the reply CSI ? FLAGS u, the flags in `protocolFlags`
  deviceAttributes,  // the reply CSI ? ... c
  focusIn,           // CSI I: the terminal has the focus again (reported after CSI ? 1004 h)
  focusOut,          // CSI O: it lost the focus
  incomplete,        // a prefix of a sequence: more bytes are needed
  notSequence,       // ESC followed by a byte that starts no sequence
  dropped,           // unknown or broken: the first `length` bytes are thrown away whole
};

struct SequenceScan {
  ScanOutcome outcome = ScanOutcome::incomplete;
  std::size_t length = 0;  // the bytes the outcome accounts for
  KeyReport report;
  int protocolFlags = 0;
};

// Scans the sequence at the start of `bytes`, whose first byte is ESC. A sequence broken by a byte
// that cannot belong to it is dropped up to that byte, so the byte is read again as the next key.
SequenceScan scanSequence(std::span<const std::uint8_t> bytes);

}  // namespace cavedart::platform::terminal
