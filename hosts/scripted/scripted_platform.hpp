#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace cavedart::platform {

// Thrown when the program waits for input that the test never scripted, so a test fails instead of
// hanging.
class ScriptExhausted : public std::logic_error {
 public:
  ScriptExhausted() : std::logic_error("the program waited for input beyond the script") {}
};

class ScriptedDisplay final : public Display {
 public:
  DisplayClass displayClass() const override { return class_; }
  DisplayStartState startState() const override { return start_; }
  void show(const DisplayFrame& frame) override;
  void beep() override { ++beeps_; }

  void setDisplayClass(DisplayClass displayClass) { class_ = displayClass; }
  void setStartState(const DisplayStartState& start) { start_ = start; }

  struct Shown {
    std::vector<Cell> cells;
    int columns = 0;
    int rows = 0;
    bool colourEnabled = true;
    CursorView cursor;
  };
  // Everything the display was asked to show, in order.
  const std::vector<Shown>& shown() const { return shown_; }
  const Shown& lastShown() const;
  int beeps() const { return beeps_; }

 private:
  DisplayClass class_ = DisplayClass::vga;
  DisplayStartState start_;
  std::vector<Shown> shown_;
  int beeps_ = 0;
};

// Keyboard input as a script of steps. Each step is what the keyboard sends at one moment: a sample of
// the scan byte takes the next step, and so does a wait for input when nothing else is pending.
class ScriptedKeyboard final : public KeyboardDevice {
 public:
  struct Step {
    std::vector<std::uint8_t> scanBytes;
    std::vector<KeyStroke> strokes;
  };

  std::uint8_t startScanByte() const override { return startScanByte_; }
  void poll(KeyboardSink& sink) override;
  void pollAtSample(KeyboardSink& sink) override;
  void waitForInput() override;

  void setStartScanByte(std::uint8_t byte) { startScanByte_ = byte; }
  // Delivered by the very next poll of any kind.
  void deliverNow(Step step);
  // Appended to the script.
  void addStep(Step step);
  // A step of one character key typed.
  void addCharacter(std::uint8_t character, std::uint8_t scanCode = 0);

  int samples() const { return samples_; }
  int waits() const { return waits_; }
  bool scriptDone() const { return steps_.empty() && pending_.empty(); }

 private:
  void deliverPending(KeyboardSink& sink);
  // Moves the script's next step to the pending ones.
  void takeNextStep();

  std::uint8_t startScanByte_ = 0x9C;
  std::deque<Step> steps_;
  std::deque<Step> pending_;
  int samples_ = 0;
  int waits_ = 0;
};

class ScriptedStreams final : public StandardStreams {
 public:
  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  std::optional<std::uint8_t> readInputByte() override;
  void writeOutputByte(std::uint8_t byte) override { output_.push_back(static_cast<char>(byte)); }

  // Standard input redirected from these bytes.
  void redirectInput(const std::string& bytes);
  void redirectOutput() { outputIsConsole_ = false; }
  const std::string& output() const { return output_; }
  bool inputUsedUp() const { return input_.empty(); }

 private:
  bool inputIsConsole_ = true;
  bool outputIsConsole_ = true;
  std::deque<std::uint8_t> input_;
  std::string output_;
};

class ScriptedTraps final : public FaultTraps {
 public:
  void takeOver(FaultHandler handler) override;
  void giveBack() override;
  // Raises the fault as the hardware would, through the handler start-up installed.
  [[noreturn]] void fire(Fault fault, std::uint32_t address);
  bool taken() const { return handler_ != nullptr; }
  int giveBacks() const { return giveBacks_; }

 private:
  FaultHandler handler_ = nullptr;
  int giveBacks_ = 0;
};

// A whole host for tests: a VGA-class colour display in 80 x 25 colour text at start, the keyboard, the
// standard streams at the console, and the traps.
struct ScriptedPlatform {
  ScriptedDisplay display;
  ScriptedKeyboard keyboard;
  ScriptedStreams streams;
  ScriptedTraps traps;
  Platform platform() { return Platform{display, keyboard, streams, traps}; }
};

}  // namespace cavedart::platform
