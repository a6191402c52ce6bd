#pragma once

#include <sys/types.h>

#include <string>

namespace cavedart::bench {

// Nanoseconds on a processor, summed over the process's threads.
long long cpuNanoseconds(pid_t pid);
// Times a thread was woken: its voluntary context switches, summed over the process's threads.
long long wakeUps(pid_t pid);
// The most memory the process has held at once (VmHWM), in kilobytes.
long long peakKilobytes(pid_t pid);

// The seconds of flight a harness is asked for (its one argument, default 10); 0, said on standard
// error, when that is no positive number.
int flightSeconds(int argc, char** argv);

// The games measured keep their flights in a state folder of their own, never the player's.
struct OwnStateFolder {
  OwnStateFolder();
  ~OwnStateFolder();
  OwnStateFolder(const OwnStateFolder&) = delete;
  OwnStateFolder& operator=(const OwnStateFolder&) = delete;
  std::string path;
};

}  // namespace cavedart::bench
