#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "frame_handling/host_clock.hpp"
#include "hosts/window/quiet_stderr/quiet_sound_library.hpp"

namespace cavedart::platform::window {

// The PC speaker's beep: a square wave at the timer's 1,193,182 Hz divided by 1331, for half a second.
std::vector<std::int16_t> speakerBeep(int sampleRate);

// Sounds beeps on the default audio device, opened for a beep and closed once it has sounded, so that
// no audio thread wakes the program while it is quiet. Without an audio device the beeps are silent.
class Beeper {
 public:
  Beeper() = default;
  ~Beeper();
  Beeper(const Beeper&) = delete;
  Beeper& operator=(const Beeper&) = delete;

  void beep(Nanoseconds now);
  // While a beep sounds: when to look whether the device can be closed.
  std::optional<Nanoseconds> quietAt() const { return quietAt_; }
  void closeWhenQuiet(Nanoseconds now);

 private:
  QuietSoundLibrary quietSound_;  // before SDL's audio, and given back after it
  enum class Audio { notStarted, started, none } audio_ = Audio::notStarted;
  SDL_AudioDeviceID device_ = 0;
  std::vector<std::int16_t> beep_;
  std::optional<Nanoseconds> quietAt_;
};

}  // namespace cavedart::platform::window
