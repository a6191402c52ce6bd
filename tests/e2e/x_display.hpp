#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace cavedart::e2e {

// A virtual X display of its own (Xvfb), on the first free display number, for the length of a test.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", for DISPLAY; empty when the server did not start.
  const std::string& name() const { return name_; }
  // The X server's process.
  pid_t pid() const { return pid_; }
  // Ends the server, as when it is killed under its clients.
  void stop();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct ToolRun {
  int status = -1;     // the exit status; -1 when it did not end normally or was stuck
  std::string output;  // empty when it was stuck
};

// Runs an X client (xdotool, import) on the display to its end, with its standard output kept; one that
// does not end within a generous deadline is killed and gives nothing.
ToolRun runOnDisplay(const VirtualDisplay& display, const std::vector<std::string>& command);

}  // namespace cavedart::e2e
