/*
 * Creates a uniquely named file holding the given bytes and removes it on destruction, keeping
 * only the path in between, so that another program can open it by name and content() reads afresh
 * what it then holds.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace cavedart::e2e {

// A file in /tmp for the length of a test.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& content = "") {
    char name[] = "/tmp/cavedart-e2e-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    // Copied only now, as mkstemp writes the real name over the X's.
    path_ = name;
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
  }
  ~TemporaryFile() { unlink(path_.c_str()); }
  // A copy would unlink the same path while the other still uses it.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  std::string content() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

}  // namespace cavedart::e2e
