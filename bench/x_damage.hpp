#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace cavedart::bench {

// What an X server drew over a time, as its DAMAGE extension reports each drawing on the root window
// and every window on it: the pixels of every rectangle drawn, and the pictures they came in (drawings
// with less than a few milliseconds between them count as one).
struct Drawn {
  long long pixels = 0;
  long long rectangles = 0;
  long long pictures = 0;
};

// Watches one display's drawing from a thread of its own, for as long as it lives.
class DamageWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Throws std::runtime_error where the display or its DAMAGE extension is missing.
  explicit DamageWatch(const std::string& displayName);
  ~DamageWatch();
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;

  // What was drawn since the watch began.
  Drawn drawn() const;
  // When the first drawing that shows anything but black came (a window's first picture, not the
  // black of its background as it is mapped), waiting for it as long as `deadline`.
  std::optional<Clock::time_point> firstPicture(Clock::duration deadline) const;

 private:
  void watch();

  void* display_ = nullptr;
  int eventBase_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  Drawn drawn_;
  Clock::time_point lastDrawing_;
  std::optional<Clock::time_point> firstPicture_;
  std::thread thread_;
};

}  // namespace cavedart::bench
