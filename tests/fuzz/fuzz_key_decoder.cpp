// Arbitrary bytes at arbitrary time steps, with and without reported releases, then a pause and a
// plain key, which must come through. Input: a mode byte (bit 0 reported releases, bit 1 the width
// probe's answer awaited), then chunks of [length, time step in ms, bytes...]; a length with bit 7 set
// only lets time pass.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "hosts/terminal/keys/key_decoder.hpp"
#include "tests/fuzz/scan_byte_model.hpp"

using cavedart::fuzz::check;
using cavedart::fuzz::ScanByteModel;
using cavedart::platform::KeyStroke;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ScanByteModel model;
  cavedart::platform::terminal::KeyDecoder decoder(model);
  decoder.setReleaseReporting((data[0] & 1) != 0);
  decoder.awaitCursorReport((data[0] & 2) != 0);
  std::span<const std::uint8_t> input(data + 1, size - 1);
  std::int64_t now_ms = 0;
  while (input.size() >= 2) {
    bool timeOnly = (input[0] & 0x80) != 0;
    std::size_t length = std::min<std::size_t>(input[0] & 0x7F, input.size() - 2);
    now_ms += input[1];
    if (timeOnly) {
      decoder.advanceTo(now_ms);
    } else {
      decoder.feed(input.subspan(2, length), now_ms);
    }
    check(model.betweenBytes());
    check(!model.ctrlBreakSeen());  // a terminal has no Break key
    std::optional<std::int64_t> deadline_ms = decoder.deadline_ms();
    check(!deadline_ms || *deadline_ms > now_ms);
    input = input.subspan(2 + (timeOnly ? 0 : length));
  }
  // every timeout runs out in a few steps: nothing waits for ever or spins
  for (int step = 0; std::optional<std::int64_t> deadline_ms = decoder.deadline_ms(); ++step) {
    check(step < 4 && *deadline_ms > now_ms);
    now_ms = *deadline_ms;
    decoder.advanceTo(now_ms);
  }
  check(model.betweenBytes());
  // whatever came before, a plain key after a pause longer than the escape wait is that key
  const std::uint8_t letter[] = {'n'};
  decoder.feed(letter, now_ms + cavedart::platform::terminal::KeyDecoder::escape_wait_ms + 1);
  check(model.lastStroke() == KeyStroke{'n', 0x31, true});
  return 0;
}
