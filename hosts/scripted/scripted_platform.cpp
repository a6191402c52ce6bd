/*
 * Plays a keyboard script, records what the program shows and feeds it standard input, all in
 * memory. Key input passes through two queues: steps_ holds the script, and pending_ holds what
 * the next poll of any kind delivers. A plain poll does not advance the script; a sample or a wait
 * takes a step from it, and only when nothing is pending.
 */
#include "hosts/scripted/scripted_platform.hpp"

#include <utility>

namespace cavedart::platform {

void ScriptedDisplay::show(const DisplayFrame& frame) {
  shown_.push_back(Shown{{frame.cells.begin(), frame.cells.end()},
                         frame.columns,
                         frame.rows,
                         frame.colourEnabled,
                         frame.cursor});
}

const ScriptedDisplay::Shown& ScriptedDisplay::lastShown() const {
  if (shown_.empty()) throw std::logic_error("the display has shown nothing yet");
  return shown_.back();
}

void ScriptedKeyboard::deliverPending(KeyboardSink& sink) {
  while (!pending_.empty()) {
    // The step leaves the queue before its input reaches the sink, so a sink that throws does not
    // get the same step again. Scan bytes go before key strokes.
    Step step = std::move(pending_.front());
    pending_.pop_front();
    for (std::uint8_t byte : step.scanBytes) sink.scanByte(byte);
    for (const KeyStroke& stroke : step.strokes) sink.keyStroke(stroke);
  }
}

void ScriptedKeyboard::poll(KeyboardSink& sink) {
  deliverPending(sink);
}

void ScriptedKeyboard::takeNextStep() {
  // With the script used up nothing can ever arrive: a program sampling for a change or waiting for a
  // key would wait forever.
  if (steps_.empty()) throw ScriptExhausted();
  pending_.push_back(std::move(steps_.front()));
  steps_.pop_front();
}

void ScriptedKeyboard::pollAtSample(KeyboardSink& sink) {
  ++samples_;
  if (pending_.empty()) takeNextStep();
  deliverPending(sink);
}

// Only makes a step pending: the sink sees it at the next poll.
void ScriptedKeyboard::waitForInput() {
  ++waits_;
  if (pending_.empty()) takeNextStep();
}

void ScriptedKeyboard::deliverNow(Step step) {
  pending_.push_back(std::move(step));
}

void ScriptedKeyboard::addStep(Step step) {
  steps_.push_back(std::move(step));
}

void ScriptedKeyboard::addCharacter(std::uint8_t character, std::uint8_t scanCode) {
  addStep(Step{{}, {KeyStroke{character, scanCode, false}}});
}

std::optional<std::uint8_t> ScriptedStreams::readInputByte() {
  if (input_.empty()) return std::nullopt;
  std::uint8_t byte = input_.front();
  input_.pop_front();
  return byte;
}

void ScriptedStreams::redirectInput(const std::string& bytes) {
  inputIsConsole_ = false;
  input_.assign(bytes.begin(), bytes.end());
}

void ScriptedTraps::takeOver(FaultHandler handler) {
  handler_ = handler;
}

void ScriptedTraps::giveBack() {
  handler_ = nullptr;
  ++giveBacks_;
}

void ScriptedTraps::fire(Fault fault, std::uint32_t address) {
  if (handler_ == nullptr) throw std::logic_error("a fault fired with no trap taken over");
  handler_(fault, address);
  // The handler must leave by throwing or by ending the program, since fire itself may not return.
  throw std::logic_error("the fault handler returned");
}

}  // namespace cavedart::platform
