/*
 * Turns the bytes of a terminal into makes, breaks and key strokes on the sink. feed settles the
 * timeouts already due, then adds each byte to pending_, from which decodePending takes whatever
 * is complete. A decoded key goes either through arrive, where its release is inferred from
 * timing, or through protocolEvent, where the terminal reports it; a press ends in makeKey and
 * typeKey on both paths. down_ holds the keys whose make was sent and whose break is still owed.
 * The deadlines compare the callers' times, so these must not run backwards.
 */
#include "hosts/terminal/keys/key_decoder.hpp"

#include <algorithm>

#include "pc_text/code_page_437.hpp"

namespace cavedart::platform::terminal {
namespace {

constexpr std::uint8_t escapeByte = 0x1B;

bool isContinuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence this byte starts; 0 for a byte that starts none.
std::size_t utf8Length(std::uint8_t lead) {
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above only code points beyond
  // 0x10FFFF, so they start nothing.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

char32_t utf8Decode(std::span<const std::uint8_t> bytes) {
  // Indexed by the sequence's length: the bits of the lead byte that carry data. E2 96 93 gives 2,
  // then 0x96, then 0x2593.
  constexpr std::array<std::uint8_t, 5> leadMask = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t codePoint = bytes[0] & leadMask[bytes.size()];
  for (std::size_t index = 1; index < bytes.size(); ++index)
    codePoint = (codePoint << 6) | (bytes[index] & 0x3F);
  return codePoint;
}

// Rejects what the lead byte alone cannot show: E0 80 AF decodes to 0x2F, below the 0x800 that
// needs three bytes; ED A0 80 is the surrogate 0xD800; F4 90 80 80 is 0x110000, past the last code
// point.
bool wellFormed(char32_t codePoint, std::size_t length) {
  constexpr std::array<char32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
  bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint >= smallest[length] && codePoint <= 0x10FFFF && !surrogate;
}

KeyReport reportOf(KeyPress press) {
  KeyReport report;
  report.key = press.key;
  report.modifiers = press.modifiers;
  return report;
}

}  // namespace

KeyDecoder::KeyDecoder(KeyboardSink& sink, ReleaseTiming timing) : sink_(sink), inference_(timing) {}

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, std::int64_t now_ms) {
  // Must come before the new bytes: an ESC whose wait has run out is the Escape key, not the start
  // of what arrives now.
  advanceTo(now_ms);
  for (std::uint8_t byte : bytes) take(byte, now_ms);
}

void KeyDecoder::advanceTo(std::int64_t now_ms) {
  // whichever is due first goes first, so a release and a timed-out ESC keep their order
  for (;;) {
    std::optional<std::int64_t> release_ms = inference_.deadline_ms();
    std::optional<std::int64_t> pending_ms = pendingDeadline_ms();
    bool releaseDue = release_ms && *release_ms <= now_ms;
    bool pendingDue = pending_ms && *pending_ms <= now_ms;
    // At equal times the release goes first. Both branches clear the deadline they acted on, which
    // is what ends the loop.
    if (releaseDue && (!pendingDue || *release_ms <= *pending_ms)) {
      breakKey(*inference_.releaseDue(now_ms));
    } else if (pendingDue) {
      resolveTimedOut(now_ms);
    } else {
      return;
    }
  }
}

std::optional<std::int64_t> KeyDecoder::deadline_ms() const {
  std::optional<std::int64_t> release_ms = inference_.deadline_ms();
  std::optional<std::int64_t> pending_ms = pendingDeadline_ms();
  if (release_ms && pending_ms) return std::min(*release_ms, *pending_ms);
  return release_ms ? release_ms : pending_ms;
}

std::optional<std::int64_t> KeyDecoder::pendingDeadline_ms() const {
  if (pendingLength_ == 0 && !skippingOverlong_) return std::nullopt;
  // Counted from the latest byte, so each byte of a slow sequence starts the wait anew.
  return lastPendingByte_ms_ + escape_wait_ms;
}

void KeyDecoder::take(std::uint8_t byte, std::int64_t now_ms) {
  // pending_ is empty during a skip. A byte outside both ranges, such as ESC, ends the skip and is
  // decoded below as new input.
  if (skippingOverlong_) {
    lastPendingByte_ms_ = now_ms;
    if (byte >= 0x20 && byte <= 0x3F) return;
    skippingOverlong_ = false;
    if (byte >= 0x40 && byte <= 0x7E) return;  // its final byte
  }
  lastPendingByte_ms_ = now_ms;
  // There is room for one more byte here, as decodePending empties a full buffer before it
  // returns.
  pending_[pendingLength_++] = byte;
  decodePending(now_ms);
}

// Moves the remaining bytes to the front, so a span over pending_ shows other bytes afterwards:
// read what is needed from it before the call.
void KeyDecoder::consume(std::size_t count) {
  std::copy(pending_.begin() + static_cast<std::ptrdiff_t>(count),
            pending_.begin() + static_cast<std::ptrdiff_t>(pendingLength_), pending_.begin());
  pendingLength_ -= count;
}

void KeyDecoder::decodePending(std::int64_t now_ms) {
  while (pendingLength_ > 0) {
    std::span<const std::uint8_t> bytes(pending_.data(), pendingLength_);
    std::uint8_t first = bytes[0];
    if (first >= 0x80) {
      if (!decodeUtf8(now_ms)) return;
      continue;
    }
    if (first != escapeByte) {
      consume(1);
      arriveAscii(first, modifier::none, now_ms);
      continue;
    }
    if (bytes.size() == 1) return;  // a lone ESC waits for what follows
    SequenceScan scan = scanSequence(bytes);
    // Tested before the outcome is acted on, since the same bytes may also scan as F3 with
    // modifiers. The first report found ends the wait, and later ones are keys again.
    if (cursorReportAwaited_ && scan.length > 0) {
      if (std::optional<CursorPosition> position = cursorPositionReportOf(bytes.first(scan.length))) {
        consume(scan.length);
        cursorReport_ = position;
        cursorReportAwaited_ = false;
        continue;
      }
    }
    switch (scan.outcome) {
      case ScanOutcome::incomplete:
        // No further byte would fit, so the start is discarded and take swallows the rest;
        // otherwise the tail would be typed as text.
        if (pendingLength_ == maxPending) {
          pendingLength_ = 0;
          skippingOverlong_ = true;
        }
        return;
      case ScanOutcome::key:
        consume(scan.length);
        deliverSequence(scan.report, now_ms);
        break;
      case ScanOutcome::protocolFlags:
        consume(scan.length);
        protocolFlags_ = scan.protocolFlags;
        break;
      case ScanOutcome::deviceAttributes:
        consume(scan.length);
        deviceAttributesSeen_ = true;
        break;
      case ScanOutcome::focusIn:
        consume(scan.length);
        break;
      case ScanOutcome::focusOut:
        consume(scan.length);
        focusLost_ = true;
        break;
      case ScanOutcome::dropped:
        consume(scan.length);
        break;
      case ScanOutcome::notSequence: {
        // ESC and a 7-bit key is that key with Alt; before ESC or text, ESC is the Escape key
        std::uint8_t next = bytes[1];
        // ESC a is Alt-A. For ESC ESC only the first byte is used up, as the second may itself
        // start a sequence.
        if (next < 0x80 && next != escapeByte) {
          consume(2);
          arriveAscii(next, modifier::alt, now_ms);
        } else {
          consume(1);
          arriveAscii(escapeByte, modifier::none, now_ms);
        }
        break;
      }
    }
  }
}

// Returns true whenever bytes were used up, even if nothing was typed, so that the caller's loop
// goes on.
bool KeyDecoder::decodeUtf8(std::int64_t now_ms) {
  std::size_t length = utf8Length(pending_[0]);
  if (length == 0) {
    consume(1);
    return true;
  }
  // Checks the bytes at hand before the character is complete: in C3 41 the C3 is dropped at once
  // and the 41 is decoded as A.
  for (std::size_t index = 1; index < std::min(length, pendingLength_); ++index) {
    if (!isContinuation(pending_[index])) {
      consume(index);  // the broken character goes, the byte that broke it is read again
      return true;
    }
  }
  if (pendingLength_ < length) return false;
  char32_t codePoint = utf8Decode(std::span<const std::uint8_t>(pending_.data(), length));
  consume(length);
  if (wellFormed(codePoint, length)) {
    KeyReport report;
    report.text[0] = codePoint;
    report.textLength = 1;
    arrive(report, now_ms);
  }
  return true;
}

void KeyDecoder::resolveTimedOut(std::int64_t now_ms) {
  // ESC alone is Escape; ESC [ and ESC O alone are Alt with [ and O; any other unfinished
  // sequence or character is dropped
  skippingOverlong_ = false;
  // Nothing is pending when the timeout ends the skip of an overlong sequence.
  bool escapeFirst = pendingLength_ > 0 && pending_[0] == escapeByte;
  if (escapeFirst && pendingLength_ == 1) {
    pendingLength_ = 0;
    arriveAscii(escapeByte, modifier::none, now_ms);
  } else if (escapeFirst && pendingLength_ == 2 && pending_[1] < 0x80) {
    pendingLength_ = 0;
    // Only the length was reset, so the byte is still in the array.
    arriveAscii(pending_[1], modifier::alt, now_ms);
  } else {
    pendingLength_ = 0;
  }
}

void KeyDecoder::deliverSequence(const KeyReport& report, std::int64_t now_ms) {
  if (report.pauseKey) {
    pauseKey(report, report.event);
  } else if (report.event == KeyEventType::unstated && !releaseReporting_) {
    arrive(report, now_ms);
  } else {
    // With release reporting on, an unstated event must not start the inference, or the key would
    // be released while still held down.
    protocolEvent(report, report.event == KeyEventType::unstated ? KeyEventType::press : report.event);
  }
}

// The code must be below 0x80, as the callers ensure, because the result of keyOfAscii is used
// without a test.
void KeyDecoder::arriveAscii(std::uint8_t code, Modifiers extra, std::int64_t now_ms) {
  KeyReport report = reportOf(*keyOfAscii(code));
  report.modifiers |= extra;
  arrive(report, now_ms);
}

void KeyDecoder::arrive(const KeyReport& report, std::int64_t now_ms) {
  if (report.key) {
    // The break of the other key goes out before the new make. A repeat of the same key gets
    // another make with no break between. Text without a key leaves the held key as it is.
    if (std::optional<Key> released = inference_.arrive(*report.key, now_ms)) breakKey(*released);
    makeKey(*report.key);
  }
  typeKey(report);
}

void KeyDecoder::protocolEvent(const KeyReport& report, KeyEventType event) {
  // Drops any release inferred from an earlier plain byte of this key. down_ is untouched, so the
  // reported release still finds its break to send.
  if (report.key) inference_.forget(*report.key);
  if (event == KeyEventType::release) {
    if (report.key) breakKey(*report.key);
    return;
  }
  if (report.key) makeKey(*report.key);
  typeKey(report);
}

void KeyDecoder::pauseKey(const KeyReport& report, KeyEventType event) {
  // the key sends everything at its press, and nothing at its repeats and release
  if (event != KeyEventType::unstated && event != KeyEventType::press) return;
  if (report.modifiers & modifier::ctrl) {
    sendCtrlBreak(sink_);
  } else {
    sendPause(sink_);
  }
}

void KeyDecoder::makeKey(Key key) {
  // Repeats set the same bit again, so many makes are followed by one break.
  down_.set(static_cast<std::size_t>(key));
  sendMake(sink_, key);
}

void KeyDecoder::breakKey(Key key) {
  // a release without its press (a key held since before the program) has nothing to break
  if (!down_.test(static_cast<std::size_t>(key))) return;
  down_.reset(static_cast<std::size_t>(key));
  sendBreak(sink_, key);
}

void KeyDecoder::typeKey(const KeyReport& report) {
  std::span<const char32_t> text(report.text.data(), report.textLength);
  if (!report.key) {
    // No PC key stands behind this text, so its strokes carry scan code 0.
    for (char32_t codePoint : text) typeText(codePoint, 0);
    return;
  }
  std::optional<KeyStroke> stroke = keyStrokeOf(*report.key, report.modifiers);
  if (!stroke) return;
  // the terminal's text knows the layout and the locks; Ctrl and Alt keep the PC's meaning
  bool withCtrlOrAlt = (report.modifiers & (modifier::ctrl | modifier::alt)) != 0;
  if (!text.empty() && typesCharacter(*stroke) && !withCtrlOrAlt) {
    // The character comes from the terminal and the scan code from the key; several code points
    // give several strokes.
    for (char32_t codePoint : text) typeText(codePoint, stroke->scanCode);
    return;
  }
  sink_.keyStroke(*stroke);
}

void KeyDecoder::typeText(char32_t codePoint, std::uint8_t scanCode) {
  std::optional<std::uint8_t> character = codePage437Of(codePoint);
  // A character that code page 437 lacks gives no stroke.
  if (character) sink_.keyStroke(characterStroke(*character, scanCode));
}

}  // namespace cavedart::platform::terminal
