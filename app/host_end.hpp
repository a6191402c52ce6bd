#pragma once

namespace cavedart::app {

// Called in a catch block of a game on a host of this machine: the exit status of however the game was
// ended there, the host given back. A host's own end (a signal, a closed window) is its status; a
// standard input that cannot be read and an internal error are said on standard error, as run-time
// errors. Anything else goes on up.
int statusOfHostEnd();

}  // namespace cavedart::app
