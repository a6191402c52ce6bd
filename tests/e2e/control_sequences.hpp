#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cavedart::e2e {

// A request the program sent that a terminal answers.
enum class TerminalQuery {
  keyboardFlags,     // CSI ? u
  deviceAttributes,  // CSI c
  cursorPosition,    // CSI 6 n
};

// Follows the control sequences in a program's output that libvterm ignores or keeps to itself: the
// keyboard protocol's flag stack, the queries, the cursor shape and autowrap.
class ControlSequences {
 public:
  // Takes the next bytes of output; a sequence split over two calls is read whole. Returns the queries
  // completed by these bytes, in order.
  std::vector<TerminalQuery> feed(std::string_view bytes);

  // The keyboard flags the terminal reports keys by: the top of the stack, 0 when it is empty.
  int keyboardFlags() const { return flagStack_.empty() ? 0 : flagStack_.back(); }
  const std::vector<int>& pushedFlags() const { return pushedFlags_; }
  int poppedEntries() const { return poppedEntries_; }
  int stackDepth() const { return static_cast<int>(flagStack_.size()); }

  // The last cursor shape parameter sent (CSI n SP q), or -1 when none was.
  int lastCursorShape() const { return lastCursorShape_; }
  bool autowrap() const { return autowrap_; }
  int synchronizedFrames() const { return synchronizedFrames_; }

 private:
  void sequence(std::string_view parameters, std::string_view intermediates, char final,
                std::vector<TerminalQuery>& queries);

  std::string pending_;
  std::vector<int> flagStack_;
  std::vector<int> pushedFlags_;
  int poppedEntries_ = 0;
  int lastCursorShape_ = -1;
  bool autowrap_ = true;
  int synchronizedFrames_ = 0;
};

}  // namespace cavedart::e2e
