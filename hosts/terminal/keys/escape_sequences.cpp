/*
 * Reads one escape sequence at the front of a byte buffer as a key, a focus change, a reply to a
 * query or something to drop. scanSequence chooses the CSI or SS3 scanner by the second byte. For
 * CSI, scanCsi finds where the sequence ends and interpretCsi reads its parameters; a final 'u'
 * goes on to protocolKeyScan, while other keys are put into their plain form and looked up in
 * legacySequences. No state is kept between calls, so after an incomplete result the longer buffer
 * must be scanned again from its first byte.
 */
#include "hosts/terminal/keys/escape_sequences.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace cavedart::platform::terminal {
namespace {

constexpr std::uint8_t escapeByte = 0x1B;
// Has no row in protocolKeys: it sets the report's pauseKey and leaves its key empty.
constexpr char32_t pauseCodePoint = 57362;

// Keypad keys come as their digit or as their cursor function, whatever the Num Lock state says.
enum class KeypadForm : std::uint8_t { asReported, digit, function };

struct CodePointRow {
  char32_t codePoint;
  Key key;
  KeypadForm form;
};

// The private-use code points of the protocol with releases for keys that type no character.
constexpr auto protocolKeys = std::to_array<CodePointRow>({
    {57358, Key::capsLock, KeypadForm::asReported},     {57359, Key::scrollLock, KeypadForm::asReported},
    {57360, Key::numLock, KeypadForm::asReported},      {57399, Key::keypad0, KeypadForm::digit},
    {57400, Key::keypad1, KeypadForm::digit},           {57401, Key::keypad2, KeypadForm::digit},
    {57402, Key::keypad3, KeypadForm::digit},           {57403, Key::keypad4, KeypadForm::digit},
    {57404, Key::keypad5, KeypadForm::digit},           {57405, Key::keypad6, KeypadForm::digit},
    {57406, Key::keypad7, KeypadForm::digit},           {57407, Key::keypad8, KeypadForm::digit},
    {57408, Key::keypad9, KeypadForm::digit},           {57409, Key::keypadPeriod, KeypadForm::digit},
    {57410, Key::keypadDivide, KeypadForm::asReported}, {57411, Key::keypadMultiply, KeypadForm::asReported},
    {57412, Key::keypadMinus, KeypadForm::asReported},  {57413, Key::keypadPlus, KeypadForm::asReported},
    {57414, Key::keypadEnter, KeypadForm::asReported},  {57417, Key::keypad4, KeypadForm::function},
    {57418, Key::keypad6, KeypadForm::function},        {57419, Key::keypad8, KeypadForm::function},
    {57420, Key::keypad2, KeypadForm::function},        {57421, Key::keypad9, KeypadForm::function},
    {57422, Key::keypad3, KeypadForm::function},        {57423, Key::keypad7, KeypadForm::function},
    {57424, Key::keypad1, KeypadForm::function},        {57425, Key::keypad0, KeypadForm::function},
    {57426, Key::keypadPeriod, KeypadForm::function},   {57427, Key::keypad5, KeypadForm::function},
    {57441, Key::leftShift, KeypadForm::asReported},    {57442, Key::leftCtrl, KeypadForm::asReported},
    {57443, Key::leftAlt, KeypadForm::asReported},      {57447, Key::rightShift, KeypadForm::asReported},
    {57448, Key::rightCtrl, KeypadForm::asReported},    {57449, Key::rightAlt, KeypadForm::asReported},
    {57453, Key::rightAlt, KeypadForm::asReported},  // AltGr
});
static_assert(protocolKeys.size() == 37);

bool isFinal(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
// Parameter (0x30..0x3F) and intermediate (0x20..0x2F) bytes.
bool isBody(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

// `length` is how many bytes at the front of the buffer the outcome covers; an incomplete sequence
// covers none.
SequenceScan scanned(ScanOutcome outcome, std::size_t length) {
  SequenceScan scan;
  scan.outcome = outcome;
  scan.length = length;
  return scan;
}

// The field at `index`, counted from 0: splitting "5;2:3" at ';' gives "2:3" for index 1 and
// nothing for index 2. A missing field and an empty one look alike.
std::string_view part(std::string_view text, char separator, std::size_t index) {
  for (; index > 0; --index) {
    std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return {};
    text.remove_prefix(at + 1);
  }
  return text.substr(0, text.find(separator));
}

// Digits only (the caller checked); an absent number is none, a huge one saturates.
std::optional<std::uint32_t> numberOf(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // On overflow from_chars leaves `value` as it was, so without this line a huge number would pass
  // for 0.
  if (error == std::errc::result_out_of_range) return std::numeric_limits<std::uint32_t>::max();
  return value;
}

// A match adds the row's own modifiers to those passed in; without one they stay untouched.
std::optional<Key> rowKey(std::string_view bytes, Modifiers& modifiers) {
  for (const SequenceRow& row : legacySequences) {
    if (row.bytes == bytes) {
      modifiers |= row.modifiers;
      return row.key;
    }
  }
  return std::nullopt;
}

SequenceScan keyScan(std::size_t length, std::optional<Key> key, Modifiers modifiers, KeyEventType event) {
  // The full length is reported even for an unknown key, so the whole sequence can be skipped and
  // its tail is not taken for typed characters.
  if (!key) return scanned(ScanOutcome::dropped, length);
  SequenceScan scan = scanned(ScanOutcome::key, length);
  scan.report.key = key;
  scan.report.modifiers = modifiers;
  scan.report.event = event;
  return scan;
}

// A sequence that carries no modifier parameter: its first `length` bytes are looked up as they stand.
SequenceScan unmodifiedKeyScan(std::span<const std::uint8_t> bytes, std::size_t length) {
  Modifiers modifiers = modifier::none;
  std::optional<Key> key =
      rowKey(std::string_view(reinterpret_cast<const char*>(bytes.data()), length), modifiers);
  return keyScan(length, key, modifiers, KeyEventType::unstated);
}

// Private-use code points are refused because the protocol uses them for keys that type nothing;
// one without a row in protocolKeys must not turn into text.
bool typesText(char32_t codePoint) {
  bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
  bool privateUse = codePoint >= 0xE000 && codePoint <= 0xF8FF;
  bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return !control && !privateUse && !surrogate && codePoint <= 0x10FFFF;
}

// CSI KEY[:SHIFTED[:BASE]] ; MODS[:EVENT] ; TEXT u
SequenceScan protocolKeyScan(std::string_view parameters, std::size_t length, Modifiers modifiers,
                             KeyEventType event) {
  // Only the first code point of the first field names the key: "97:65;2" gives 97, and the
  // shifted and base forms are passed over.
  std::optional<std::uint32_t> code = numberOf(part(part(parameters, ';', 0), ':', 0));
  if (!code) return scanned(ScanOutcome::dropped, length);
  SequenceScan scan = scanned(ScanOutcome::key, length);
  KeyReport& report = scan.report;
  report.event = event;
  report.modifiers = modifiers;
  report.pauseKey = *code == pauseCodePoint;
  // The range is tested before the cast to one byte, which would otherwise turn 353 into 97, the
  // letter 'a'.
  if (std::optional<KeyPress> ascii =
          *code < 128 ? keyOfAscii(static_cast<std::uint8_t>(*code)) : std::nullopt) {
    report.key = ascii->key;
    report.modifiers |= ascii->modifiers;
  } else if (auto row = std::find_if(protocolKeys.begin(), protocolKeys.end(),
                                     [&](const CodePointRow& entry) { return entry.codePoint == *code; });
             row != protocolKeys.end()) {
    report.key = row->key;
    // The code point already says whether the key means its digit or its function, so the reported
    // Shift and Num Lock are overruled. A digit gets Num Lock alone, a function neither: 57400
    // becomes keypad1 with Num Lock on and Shift off.
    constexpr Modifiers keypadState = modifier::shift | modifier::numLock;
    if (row->form == KeypadForm::digit)
      report.modifiers = (report.modifiers & ~keypadState) | modifier::numLock;
    if (row->form == KeypadForm::function) report.modifiers &= ~keypadState;
  }
  std::string_view text = part(parameters, ';', 2);
  // Ends at the first empty field or when the report is full; further code points are ignored.
  for (std::size_t index = 0; report.textLength < KeyReport::maxText; ++index) {
    std::string_view codePoint = part(text, ':', index);
    if (codePoint.empty()) break;
    // The field is not empty here, so numberOf has a value to give.
    report.text[report.textLength++] = static_cast<char32_t>(*numberOf(codePoint));
  }
  // a key of another layout types its own character
  if (!report.key && report.textLength == 0 && typesText(*code)) {
    report.text[report.textLength++] = static_cast<char32_t>(*code);
  }
  return scan;
}

SequenceScan interpretCsi(std::string_view parameters, std::uint8_t final, std::size_t length) {
  if (!parameters.empty() && parameters.front() >= '<' && parameters.front() <= '?') {
    // replies to the start-up query; every other private sequence is unknown
    std::string_view rest = parameters.substr(1);
    bool digitsOnly = rest.find_first_not_of("0123456789;:") == std::string_view::npos;
    if (parameters.front() == '?' && final == 'u' && digitsOnly) {
      SequenceScan scan = scanned(ScanOutcome::protocolFlags, length);
      // A reply without a number counts as 0, and anything above 255 is held at 255.
      scan.protocolFlags =
          static_cast<int>(std::min<std::uint32_t>(numberOf(part(rest, ';', 0)).value_or(0), 255));
      return scan;
    }
    if (parameters.front() == '?' && final == 'c') return scanned(ScanOutcome::deviceAttributes, length);
    return scanned(ScanOutcome::dropped, length);
  }
  // Keeps numberOf's precondition for all that follows: once split at ';' and ':', the fields hold
  // digits only.
  if (parameters.find_first_not_of("0123456789;:") != std::string_view::npos) {
    return scanned(ScanOutcome::dropped, length);
  }
  if (parameters.empty() && final == 'I') return scanned(ScanOutcome::focusIn, length);
  if (parameters.empty() && final == 'O') return scanned(ScanOutcome::focusOut, length);
  std::string_view modifierField = part(parameters, ';', 1);
  std::optional<std::uint32_t> modifierValue = numberOf(part(modifierField, ':', 0));
  // The parameter is one more than the modifier bits: 6 stands for 5, the bits 1 and 4. The test
  // for at least 1 matters, as 0 - 1 would wrap round and set every modifier.
  Modifiers modifiers =
      modifierValue && *modifierValue >= 1 ? static_cast<Modifiers>((*modifierValue - 1) & modifier::all) : 0;
  KeyEventType event = KeyEventType::unstated;
  if (std::optional<std::uint32_t> eventValue = numberOf(part(modifierField, ':', 1))) {
    // The number is cast to the enum as it stands, so it must be checked first. An absent one
    // leaves the event unstated.
    if (*eventValue < 1 || *eventValue > 3) return scanned(ScanOutcome::dropped, length);
    event = static_cast<KeyEventType>(*eventValue);
  }
  if (final == 'u') return protocolKeyScan(parameters, length, modifiers, event);

  // the plain form of the key: CSI 1 ; MODS A is CSI A, CSI 5 ; MODS ~ is CSI 5 ~
  std::optional<std::uint32_t> number = numberOf(part(part(parameters, ';', 0), ':', 0));
  // Room enough for the two opening bytes, the ten digits of the largest number and the final
  // byte, 13 in all. For "3;5" with '~' it comes to hold ESC [ 3 ~, while the 5 has already gone
  // into the modifiers.
  std::array<char, 16> plain{'\x1b', '['};
  char* end = plain.data() + 2;
  if (final == '~') {
    if (!number) return scanned(ScanOutcome::dropped, length);
    end = std::to_chars(end, plain.data() + plain.size() - 1, *number).ptr;
  } else if (number && *number != 1) {
    // The plain form before a letter has no number, so any but 1 would be lost: CSI 2 A would be
    // taken for CSI A.
    return scanned(ScanOutcome::dropped, length);
  }
  *end++ = static_cast<char>(final);
  std::optional<Key> key = rowKey(std::string_view(plain.data(), end), modifiers);
  return keyScan(length, key, modifiers, event);
}

SequenceScan scanCsi(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 3) return scanned(ScanOutcome::incomplete, 0);
  if (bytes[2] == '[') {  // the Linux console's ESC [ [ A
    if (bytes.size() < 4) return scanned(ScanOutcome::incomplete, 0);
    // Covers only the three bytes before the unexpected one, which is left to be scanned afresh.
    if (!isFinal(bytes[3])) return scanned(ScanOutcome::dropped, 3);
    return unmodifiedKeyScan(bytes, 4);
  }
  std::size_t at = 2;
  while (at < bytes.size() && isBody(bytes[at])) ++at;
  if (at == bytes.size()) return scanned(ScanOutcome::incomplete, 0);
  // The byte that breaks off the sequence is not covered, since it may begin the next one: for ESC
  // [ 1 ESC the length is 3, and the second ESC stays.
  if (!isFinal(bytes[at])) return scanned(ScanOutcome::dropped, at);
  std::string_view body(reinterpret_cast<const char*>(bytes.data()) + 2, at - 2);
  // intermediate bytes mark sequences that are never keys
  if (std::any_of(body.begin(), body.end(), [](char byte) { return byte < 0x30; })) {
    return scanned(ScanOutcome::dropped, at + 1);
  }
  return interpretCsi(body, bytes[at], at + 1);
}

// SS3 is ESC O and one final byte, with no parameters, so three bytes settle it.
SequenceScan scanSs3(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 3) return scanned(ScanOutcome::incomplete, 0);
  if (!isFinal(bytes[2])) return scanned(ScanOutcome::dropped, 2);
  return unmodifiedKeyScan(bytes, 3);
}

}  // namespace

SequenceScan scanSequence(std::span<const std::uint8_t> bytes) {
  // A single byte is incomplete whatever it is: a lone ESC may be the key itself or the start of a
  // sequence, and nothing here can tell which.
  if (bytes.size() < 2) return scanned(ScanOutcome::incomplete, 0);
  if (bytes[0] != escapeByte) return scanned(ScanOutcome::notSequence, 0);
  if (bytes[1] == '[') return scanCsi(bytes);
  if (bytes[1] == 'O') return scanSs3(bytes);
  // Length 1 covers the escape byte alone; the byte after it is still to be read.
  return scanned(ScanOutcome::notSequence, 1);
}

}  // namespace cavedart::platform::terminal
