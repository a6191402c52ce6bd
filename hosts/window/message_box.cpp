#include "hosts/window/message_box.hpp"

#include <SDL.h>

namespace cavedart::platform::window {

void showErrorBox(const std::string& title, const std::string& message) {
  // SDL opens the box on its own, without SDL_Init; a box that cannot be shown leaves the message to
  // standard error, which has it already.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

}  // namespace cavedart::platform::window
