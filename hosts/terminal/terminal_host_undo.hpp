#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace cavedart::platform::terminal {

// The inverse of each set-up step, pushed as the step is done and run in reverse order: what fails
// half-way gives back just what it took.
class UndoStack {
 public:
  UndoStack() = default;
  ~UndoStack() { undoAll(); }
  UndoStack(const UndoStack&) = delete;
  UndoStack& operator=(const UndoStack&) = delete;

  void push(std::function<void()> inverse) { inverses_.push_back(std::move(inverse)); }
  bool empty() const { return inverses_.empty(); }

  void undoAll() noexcept {
    while (!inverses_.empty()) {
      std::function<void()> inverse = std::move(inverses_.back());
      inverses_.pop_back();
      try {
        inverse();
      } catch (...) {
        // Giving back goes on with the next step whatever one of them does.
      }
    }
  }

 private:
  std::vector<std::function<void()>> inverses_;
};

}  // namespace cavedart::platform::terminal
