#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace cavedart::e2e {

// A state folder of the test's own (XDG_STATE_HOME), so that no test keeps a flight where a player does.
class StateFolder {
 public:
  StateFolder() {
    char name[] = "/tmp/cavedart-e2e-state-XXXXXX";
    EXPECT_NE(mkdtemp(name), nullptr);
    path_ = name;
  }
  ~StateFolder() { std::filesystem::remove_all(path_); }
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;
  std::string environment() const { return "XDG_STATE_HOME=" + path_.string(); }
  const std::filesystem::path& folder() const { return path_; }
  std::filesystem::path kept() const { return path_ / "cavedart" / "longest.flight"; }

 private:
  std::filesystem::path path_;
};

}  // namespace cavedart::e2e
