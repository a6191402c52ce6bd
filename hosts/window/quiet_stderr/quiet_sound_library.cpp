#include "hosts/window/quiet_stderr/quiet_sound_library.hpp"

#include <dlfcn.h>

namespace cavedart::platform::window {
namespace {

// The shape of ALSA's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

// No sound card is no sound: nothing to tell the player.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// The name SDL itself loads the library by, so that both reach the one copy.
QuietSoundLibrary::QuietSoundLibrary() : library_(dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
  if (library_ == nullptr) return;
  if (void* set = dlsym(library_, "snd_lib_error_set_handler")) {
    reinterpret_cast<SetAlsaErrorHandler>(set)(&ignoreAlsaError);
  }
}

QuietSoundLibrary::~QuietSoundLibrary() {
  if (library_ != nullptr) dlclose(library_);
}

}  // namespace cavedart::platform::window
