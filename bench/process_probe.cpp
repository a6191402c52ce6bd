/*
 * Measures a running process through its /proc files, and sets up a benchmark run. CPU time and
 * wake-ups are running totals, so callers subtract two readings. An OwnStateFolder must exist
 * before the measured programs start, as they inherit its environment variable.
 */
#include "bench/process_probe.hpp"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace cavedart::bench {

long long cpuNanoseconds(pid_t pid) {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream schedstat(task.path() / "schedstat");
    // Stays 0 if the thread ended before its file was opened.
    long long onCpu = 0;
    schedstat >> onCpu;
    total += onCpu;
  }
  return total;
}

long long wakeUps(pid_t pid) {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      // Matching from the line's start keeps out "nonvoluntary_ctxt_switches:".
      if (line.starts_with("voluntary_ctxt_switches:")) total += std::stoll(line.substr(24));
    }
  }
  return total;
}

long long peakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6));
  }
  return 0;
}

int flightSeconds(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) std::fprintf(stderr, "usage: %s [seconds of flight]\n", argv[0]);
  // atoi turns "abc" into 0, and -5 is raised to 0.
  return std::max(seconds, 0);
}

OwnStateFolder::OwnStateFolder() {
  char name[] = "/tmp/cavedart-bench-state-XXXXXX";
  // On failure path stays empty, so the destructor deletes nothing.
  if (mkdtemp(name) == nullptr) return;
  path = name;
  setenv("XDG_STATE_HOME", name, 1);
}

OwnStateFolder::~OwnStateFolder() {
  if (!path.empty()) std::filesystem::remove_all(path);
}

}  // namespace cavedart::bench
