// The reader's peak memory on the recordings that strain it most, each as long as a recording may be:
// for each, the recording's bytes, how far reading it raised the resident memory at its peak, and that
// over the bytes.
// Each is read in a process of its own, so that one's peak does not hide another's.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "recordings/flight_reader.hpp"

namespace {

using namespace cavedart::platform::recording;

constexpr std::string_view header =
    "cavedart flight 1\nversion 1.0.0\nframe_ns 55555555\nstart 9c\ninput console\noutput console\n";
constexpr std::size_t size = longestRecording_bytes - 1024;

// A recording of `header`, then `before`, then `line` again and again to nearly the most a recording
// may hold, then `after`.
std::string filled(std::string_view before, std::string_view line, std::string_view after) {
  std::string text = std::string(header) + std::string(before);
  while (text.size() + line.size() + after.size() < size) text += line;
  return text + std::string(after);
}

std::string strokes(std::size_t count) {
  std::string text;
  for (std::size_t stroke = 0; stroke < count; ++stroke) text += stroke % 2 == 0 ? " 0048" : " 0050";
  return text;
}

struct Case {
  const char* name;
  std::function<std::string()> text;
};

// A line of /proc/self/status, in kilobytes.
long statusKilobytes(const char* key) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kilobytes = -1;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, key, std::strlen(key)) == 0) kilobytes = std::atol(line + std::strlen(key));
  }
  if (status != nullptr) std::fclose(status);
  return kilobytes;
}

// From here on, the peak counts from what is resident now.
void resetPeak() {
  std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr) return;
  std::fputs("5", refs);
  std::fclose(refs);
}

}  // namespace

int main() {
  const std::vector<Case> cases = {
      {"one line of one letter", [] { return filled("d a 9c\nf ", "a", "\nend 0\n"); }},
      {"one line of two letters of 100 strokes in turn",
       [] {
         return filled("d a 48" + strokes(100) + "\nd b 50" + strokes(100) + "\nf ", "ab", "\nend 0\n");
       }},
      {"one line of input bytes", [] { return filled("d a 9c\nf a\ni ", "6e", "\ni end\nend 0\n"); }},
      {"one definition of the most strokes, then its letter",
       [] { return filled("d a 48" + strokes(mostStrokes) + "\nf ", "a", "\nend 0\n"); }},
      {"definitions of the most strokes in a count",
       [] { return filled("", "d a 48 0048x4096\n", "end 0\n"); }},
      {"polls of the most strokes in a count",
       [] { return filled("d a 9c\nf a\n", "p 0 0048x4096\nw 0\n", "end 0\n"); }},
      {"lines of polls", [] { return filled("d a 9c\nf a\n", "p 0 0048\n", "end 0\n"); }},
      {"lines of frames of two letters", [] { return filled("d a 9c\nd b 48\n", "f ab\n", "end 0\n"); }},
  };
  std::printf("%-50s %10s %10s %6s\n", "recording", "bytes", "added KB", "ratio");
  for (const Case& c : cases) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      const std::string text = c.text();
      resetPeak();
      const long before_kb = statusKilobytes("VmRSS:");
      const auto read = readFlight(text);
      if (!std::holds_alternative<Flight>(read)) {
        std::printf("%-50s refused: %s\n", c.name, std::get<FlightProblem>(read).message.c_str());
        std::fflush(stdout);
        std::_Exit(1);
      }
      flightLengths(std::get<Flight>(read));
      // The text itself is the caller's; what reading it adds is what the reader takes
      const long added_kb = statusKilobytes("VmHWM:") - before_kb;
      std::printf("%-50s %10zu %10ld %6.2f\n", c.name, text.size(), added_kb,
                  static_cast<double>(added_kb) * 1024 / static_cast<double>(text.size()));
      std::fflush(stdout);
      std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  return 0;
}
