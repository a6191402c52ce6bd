#pragma once

#include <functional>
#include <memory>

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"
#include "platform/platform.hpp"
#include "runtime/random_generator.hpp"
#include "runtime/start_program.hpp"

namespace cavedart {

// The one owner of the text screen, the keyboard and the random generator, made by start-up and passed
// by reference to everything that uses them.
class Machine final : public Program {
 public:
  using MainRoutine = std::function<void(Machine&)>;

  Machine(const platform::Platform& platform, const ConsoleRedirected& redirected, MainRoutine mainRoutine);

  TextScreen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  RandomGenerator& random() { return random_; }

  void run() override { mainRoutine_(*this); }
  void discardTypeAhead() override { keyboard_.discardTypeAhead(); }
  void waitForKey() override { keyboard_.waitForKey(); }
  void restoreStartScreen() override { screen_.restoreStartScreen(); }

 private:
  TextScreen screen_;
  Keyboard keyboard_;
  RandomGenerator random_;
  MainRoutine mainRoutine_;
};

// The whole program on a platform: start-up with a Machine running the main routine, then the end.
int runProgram(const platform::Platform& platform, Machine::MainRoutine mainRoutine);

}  // namespace cavedart
