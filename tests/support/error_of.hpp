#pragma once

#include <cstdint>
#include <functional>

#include "runtime/program_end.hpp"

namespace cavedart {

// The run-time error a call raised, or 0 when it returned.
inline std::uint16_t errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ProgramEnd& end) {
    return end.errorCode;
  }
  return 0;
}

}  // namespace cavedart
