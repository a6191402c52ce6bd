// The window's standard streams where they are redirected, in this process: the host on a virtual
// display of its own, its standard output a pipe the test reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "hosts/window/window_host.hpp"
#include "screen_picture/font_file.hpp"
#include "tests/e2e/x_display.hpp"
#include "tests/support/read_now.hpp"

namespace cavedart::e2e {
namespace {

// Bytes handed to the host one at a time stay out of the pipe until pollAtSample, then arrive
// together; the host's destruction writes whatever is left. The sink drops any keys that poll
// delivers.
class NoKeys final : public platform::KeyboardSink {
 public:
  void scanByte(std::uint8_t) override {}
  void keyStroke(const platform::KeyStroke&) override {}
};

TEST(WindowStreams, RedirectedOutputWaitsUntilTheNextFrameAndGoesInOnePiece) {
  VirtualDisplay display(640, 480);
  ASSERT_FALSE(display.name().empty()) << "no virtual display";
  setenv("DISPLAY", display.name().c_str(), 1);
  int output[2];
  // The write end stays open in this process, so without O_NONBLOCK a read of the empty pipe would
  // hang instead of failing at once.
  ASSERT_EQ(pipe2(output, O_NONBLOCK | O_CLOEXEC), 0);
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    const platform::dots::Font font = platform::dots::loadFontFile(CAVEDART_FONT_FILE);
    platform::window::WindowHost host(font, {}, {input, output[1], STDERR_FILENO});
    ASSERT_FALSE(host.outputIsConsole());
    NoKeys keys;
    // The second round must read "Fly on?" alone, which shows that the first poll emptied the
    // buffer and that no line end is needed.
    for (const std::string_view report : {"*Break*\r\n", "Fly on?"}) {
      for (char byte : report) host.writeOutputByte(static_cast<std::uint8_t>(byte));
      EXPECT_EQ(tests::readNow(output[0]), "") << "written before the program waited: a write a byte";
      host.pollAtSample(keys);
      EXPECT_EQ(tests::readNow(output[0]), report);
    }
    // No poll follows, so only the host's destructor, at the end of this block, can write this
    // byte.
    host.writeOutputByte('y');
  }
  EXPECT_EQ(tests::readNow(output[0]), "y") << "what is left is written when the host goes";
  close(input);
  close(output[0]);
  // Closed only after the block, as the host's destructor still writes to it.
  close(output[1]);
}

}  // namespace
}  // namespace cavedart::e2e
