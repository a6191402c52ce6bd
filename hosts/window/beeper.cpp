#include "hosts/window/beeper.hpp"

#include <SDL.h>

namespace cavedart::platform::window {
namespace {

constexpr double speakerHz = 1193182.0 / 1331.0;
constexpr int sampleRate = 44100;
constexpr std::int16_t loudness = 6000;  // a quarter of full scale or less: a square wave is harsh
constexpr auto beepLength = std::chrono::milliseconds(500);

}  // namespace

std::vector<std::int16_t> speakerBeep(int rate) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(rate * beepLength.count() / 1000));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double cycles = static_cast<double>(i) * speakerHz / rate;
    samples[i] =
        cycles - static_cast<long long>(cycles) < 0.5 ? loudness : static_cast<std::int16_t>(-loudness);
  }
  return samples;
}

Beeper::~Beeper() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audio_ == Audio::started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Beeper::beep(Nanoseconds now) {
  // SDL's audio, its threads and its sound library start at the first beep, not before: a game that
  // never beeps never has them, and their start meets the window's when it has settled.
  if (audio_ == Audio::notStarted)
    audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? Audio::started : Audio::none;
  if (audio_ == Audio::none) return;
  if (device_ == 0) {
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    // SDL converts to what the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    // No device now is no device for the rest of the run: the beeps are silent, and not retried.
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audio_ = Audio::none;
      return;
    }
    beep_ = speakerBeep(sampleRate);
  }
  // A beep while one sounds draws it out to half a second from now, rather than queueing behind it:
  // keys refused in a burst would otherwise beep on long after the burst.
  SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, beep_.data(), static_cast<Uint32>(beep_.size() * sizeof beep_[0]));
  SDL_PauseAudioDevice(device_, 0);
  auto queued = std::chrono::milliseconds(SDL_GetQueuedAudioSize(device_) * 1000 / (sampleRate * 2));
  quietAt_ = now + queued + std::chrono::milliseconds(100);
}

void Beeper::closeWhenQuiet(Nanoseconds now) {
  if (!quietAt_ || now < *quietAt_) return;
  if (Uint32 queued = SDL_GetQueuedAudioSize(device_); queued > 0) {
    quietAt_ = now + std::chrono::milliseconds(queued * 1000 / (sampleRate * 2) + 10);
    return;
  }
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  quietAt_.reset();
}

}  // namespace cavedart::platform::window
