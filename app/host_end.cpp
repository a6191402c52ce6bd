#include "app/host_end.hpp"

#include <exception>
#include <iostream>

#include "app/exit_status.hpp"
#include "platform/host_ended.hpp"
#include "process/redirected_input.hpp"

namespace cavedart::app {

int statusOfHostEnd() {
  try {
    throw;
  } catch (const platform::HostEnded& ended) {
    return ended.exitStatus;
  } catch (const platform::StandardInputFailed& failure) {
    std::cerr << "cavedart: cannot read standard input: " << failure.what() << "\n";
    return exit_status::failure;
  } catch (const std::exception& failure) {
    // Unwound this far, the host has been given back before the message shows.
    std::cerr << "cavedart: internal error: " << failure.what() << "\n";
    return exit_status::failure;
  }
}

}  // namespace cavedart::app
