#pragma once

#include <cstdint>

namespace cavedart {

// The 24-bit linear congruential generator with its fixed start value; nothing seeds or resets it.
class RandomGenerator {
 public:
  static constexpr std::uint32_t multiplier = 16'598'013;
  static constexpr std::uint32_t increment = 12'820'163;
  static constexpr std::uint32_t stateMask = 0xFF'FFFF;  // modulus 2^24
  static constexpr std::uint32_t startState = 327'680;
  static constexpr float divisor = 16'777'216.0f;

  // Advances the state one step and returns it as a fraction in [0, 1), exactly.
  float nextRandom() {
    state_ = (state_ * multiplier + increment) & stateMask;
    return static_cast<float>(state_) / divisor;
  }
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = startState;
};

}  // namespace cavedart
