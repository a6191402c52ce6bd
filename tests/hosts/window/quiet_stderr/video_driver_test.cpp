/*
 * Checks that no driver list is given where the environment names a Wayland compositor that can be
 * located, and that "x11,offscreen" is given otherwise.
 */
#include "hosts/window/quiet_stderr/video_driver.hpp"

#include <gtest/gtest.h>

namespace cavedart::platform::window {
namespace {

TEST(VideoDriver, WaylandIsLookedForOnlyWhereItCanBeFound) {
  struct Case {
    const char* name;
    WaylandEnvironment environment;
    std::optional<std::string_view> driver;
  };
  // A bare name needs an absolute runtime directory, so "run/user" without its leading slash
  // counts as none; a full path or an inherited socket needs no directory.
  const Case cases[] = {
      {"a compositor named in the runtime directory", {"wayland-0", "", "/run/user/1000"}, std::nullopt},
      {"a compositor named by its path", {"/run/user/1000/wayland-0", "", ""}, std::nullopt},
      {"a socket handed down", {"", "5", ""}, std::nullopt},
      {"no compositor named", {"", "", "/run/user/1000"}, "x11,offscreen"},
      {"no runtime directory to find it in", {"wayland-0", "", ""}, "x11,offscreen"},
      {"a runtime directory that is no path", {"wayland-0", "", "run/user"}, "x11,offscreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(videoDriverFor(c.environment), c.driver);
  }
}

}  // namespace
}  // namespace cavedart::platform::window
