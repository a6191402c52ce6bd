#pragma once

#include <memory>

#include "app/flight_session.hpp"
#include "app/host_options.hpp"

namespace cavedart::app {

// The session the command line asks for: the recording to replay read from its file (or the longest
// flight kept), the one to record started in its file, the longest flight kept in the state folder,
// and what there is to say on standard error. Nothing when a file could not be had, after the reason
// has gone to standard error.
std::unique_ptr<FlightSession> openFlightSession(const HostOptions& options);

}  // namespace cavedart::app
