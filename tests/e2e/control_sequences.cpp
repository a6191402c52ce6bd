/*
 * Picks terminal control sequences out of a byte stream that may arrive in arbitrary pieces.
 * feed() appends each piece to pending_, cuts out complete CSI sequences and hands their parts to
 * sequence(), which updates the recorded state or adds a query to the list feed() returns.
 * Unfinished input stays in pending_ for the next call, so pieces must be fed in output order.
 */
#include "tests/e2e/control_sequences.hpp"

#include <charconv>

namespace cavedart::e2e {
namespace {

constexpr char escape = '\x1b';

// Parsing stops at the first non-digit, so "5;3" gives 5. Empty, non-numeric or overflowing text
// leaves the fallback in place.
int numberOr(std::string_view text, int fallback) {
  int value = fallback;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Compares whole entries between semicolons, so "1;2026" lists 2026 but "47" does not list 7.
bool listsMode(std::string_view parameters, std::string_view mode) {
  while (!parameters.empty()) {
    const auto end = parameters.find(';');
    if (parameters.substr(0, end) == mode) return true;
    if (end == std::string_view::npos) break;
    parameters.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::vector<TerminalQuery> ControlSequences::feed(std::string_view bytes) {
  pending_.append(bytes);
  std::vector<TerminalQuery> queries;
  std::size_t position = 0;
  while (true) {
    const auto start = pending_.find(escape, position);
    if (start == std::string::npos) {
      position = pending_.size();
      break;
    }
    if (start + 1 >= pending_.size()) {
      position = start;
      break;
    }
    if (pending_[start + 1] != '[') {
      // Steps over the ESC alone, so an ESC right after it can still start a sequence.
      position = start + 1;
      continue;
    }
    std::size_t at = start + 2;
    while (at < pending_.size() && pending_[at] >= 0x30 && pending_[at] <= 0x3F) ++at;
    const std::size_t intermediatesStart = at;
    while (at < pending_.size() && pending_[at] >= 0x20 && pending_[at] <= 0x2F) ++at;
    if (at >= pending_.size()) {
      // Keeps everything from the ESC, and the next call scans the sequence again from its start.
      position = start;
      break;
    }
    // The views passed on point into pending_, so nothing may be erased until the loop ends.
    const std::string_view all(pending_);
    if (pending_[at] >= 0x40 && pending_[at] <= 0x7E) {
      sequence(all.substr(start + 2, intermediatesStart - start - 2),
               all.substr(intermediatesStart, at - intermediatesStart), pending_[at], queries);
    }
    position = at + 1;
  }
  pending_.erase(0, position);
  return queries;
}

void ControlSequences::sequence(std::string_view parameters, std::string_view intermediates, char final,
                                std::vector<TerminalQuery>& queries) {
  const char leader = parameters.empty() ? '\0' : parameters.front();
  const auto rest = parameters.empty() ? parameters : parameters.substr(1);
  if (final == 'u' && intermediates.empty()) {
    if (parameters == "?") {
      queries.push_back(TerminalQuery::keyboardFlags);
    } else if (leader == '>') {
      flagStack_.push_back(numberOr(rest, 0));
      pushedFlags_.push_back(flagStack_.back());
    } else if (leader == '<') {
      for (int count = numberOr(rest, 1); count > 0; --count) {
        // Counts requested pops, even those that find the stack empty.
        ++poppedEntries_;
        if (!flagStack_.empty()) flagStack_.pop_back();
      }
    } else if (leader == '=') {
      // CSI = FLAGS ; MODE u: 1 sets, 2 adds, 3 takes away
      const int flags = numberOr(rest, 0);
      const auto separator = rest.find(';');
      const int mode = separator == std::string_view::npos ? 1 : numberOr(rest.substr(separator + 1), 1);
      // Setting flags on an empty stack creates an entry, raising stackDepth() to 1.
      if (flagStack_.empty()) flagStack_.push_back(0);
      int& top = flagStack_.back();
      // With top 5 and flags 3, mode 2 gives 7, mode 3 gives 4 and mode 1 gives 3.
      top = mode == 2 ? (top | flags) : mode == 3 ? (top & ~flags) : flags;
    }
  } else if (final == 'c' && intermediates.empty() && (parameters.empty() || parameters == "0")) {
    queries.push_back(TerminalQuery::deviceAttributes);
  } else if (final == 'n' && intermediates.empty() && parameters == "6") {
    queries.push_back(TerminalQuery::cursorPosition);
  } else if (final == 'q' && intermediates == " ") {
    lastCursorShape_ = numberOr(parameters, 0);
  } else if ((final == 'h' || final == 'l') && leader == '?') {
    if (listsMode(rest, "7")) autowrap_ = final == 'h';
    // Counts only the set; the matching reset changes nothing.
    if (final == 'h' && listsMode(rest, "2026")) ++synchronizedFrames_;
  }
}

}  // namespace cavedart::e2e
