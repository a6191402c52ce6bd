// The floor the whole program's CPU time is measured against: a program that wakes 18 times a second
// and does a frame's least work, and nothing else. On a terminal it writes 400 bytes, as a frame of the
// flight does; with --window it writes a 640 x 64 strip into its window's surface and sends only that.
#include <SDL.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

void waitForNextFrame(timespec& next) {
  next.tv_nsec += 1'000'000'000 / 18;
  if (next.tv_nsec >= 1'000'000'000) {
    next.tv_nsec -= 1'000'000'000;
    ++next.tv_sec;
  }
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
}

int terminalFrames() {
  const std::string frame = "\x1b[?2026h\x1b[H" + std::string(400 - 19, 'x') + "\x1b[?2026l";
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    waitForNextFrame(next);
    if (write(STDOUT_FILENO, frame.data(), frame.size()) < 0) return 1;
  }
}

int windowFrames() {
  // SDL would otherwise try OpenGL to choose how to show the surface
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 1312, 982, 0);
  if (window == nullptr) return 1;
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (Uint32 frame = 0;; ++frame) {
    waitForNextFrame(next);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return 0;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return 1;
    const SDL_Rect strip{0, 0, 640, 64};
    SDL_FillRect(surface, &strip, SDL_MapRGB(surface->format, 0, static_cast<Uint8>(frame), 0));
    SDL_UpdateWindowSurfaceRects(window, &strip, 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--window") == 0) return windowFrames();
  return terminalFrames();
}
