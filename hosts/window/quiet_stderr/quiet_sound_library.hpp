#pragma once

// The sound library SDL would load is loaded first, with its error printer silenced, so that the
// program's standard error carries only its own words.
namespace cavedart::platform::window {

// The ALSA library loaded, for as long as this lives, with its error printer silenced: SDL reaches the
// same copy when it looks for a sound device, and a machine without a sound card prints nothing of it.
class QuietSoundLibrary {
 public:
  QuietSoundLibrary();
  ~QuietSoundLibrary();
  QuietSoundLibrary(const QuietSoundLibrary&) = delete;
  QuietSoundLibrary& operator=(const QuietSoundLibrary&) = delete;

 private:
  void* library_ = nullptr;  // none where ALSA is not installed: SDL cannot use it either
};

}  // namespace cavedart::platform::window
