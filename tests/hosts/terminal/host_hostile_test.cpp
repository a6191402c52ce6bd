// The terminal host under hostile input and signals: inputs that never end or cannot be read, floods
// of signals and keys, a terminal that stops reading, and job control.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/keys/key_decoder.hpp"
#include "hosts/terminal/keys/suspend_key.hpp"
#include "hosts/terminal/terminal_host.hpp"
#include "platform/host_ended.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/key_sink_recorder.hpp"
#include "tests/support/pseudo_terminal.hpp"
#include "tests/support/quick_settings.hpp"

namespace cavedart::platform::terminal {
namespace {

// A pseudo-terminal that answers nothing and reads only when asked: so the host is on a terminal
// without the keyboard protocol, and the test decides when the terminal stops reading.
class QuietTerminal : public tests::PseudoTerminal {
 public:
  // Undoes stopReading(), if it was called, while the slave descriptor in the base class is still
  // there to use; output that was never suspended is left as it is.
  ~QuietTerminal() { tcflow(slave_, TCOON); }
  HostFiles files() const { return HostFiles{slave_, slave_, slave_, slave_}; }
  // Canonical mode off is the sign that a host, here or in a child process, has taken the
  // terminal. The tests wait for it before they type or send a signal.
  bool raw() const { return (now().c_lflag & ICANON) == 0; }
  // Everything written to the terminal so far.
  std::string drain() {
    std::string text;
    char buffer[65536];
    // A timeout of 0 takes only what is waiting now and never blocks. A terminal that has gone
    // away also makes poll() return, so the read's error or end must leave the loop.
    while (poll(std::array{pollfd{master_, POLLIN, 0}}.data(), 1, 0) > 0) {
      ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
  }
  // The terminal's side stops reading, as a stalled link does: what is written to it waits.
  void stopReading() { tcflow(slave_, TCOOFF); }
};

using tests::quickSettings;

// An empty result means that `run` came back normally. Exceptions other than HostEnded pass
// through and fail the test by themselves.
std::optional<int> endedWith(const std::function<void()>& run) {
  try {
    run();
  } catch (const HostEnded& ended) {
    return ended.exitStatus;
  }
  return std::nullopt;
}

// Runs `child` in a process of its own group, as a shell runs a job; it ends with what `child` returns
// or the status of HostEnded.
pid_t runAsJob(const std::function<int()>& child) {
  // The exception has to be caught inside the child, since it cannot cross to the parent; there it
  // becomes an exit status that the parent reads with WEXITSTATUS.
  return tests::startCopy(
      [&] {
        try {
          return child();
        } catch (const HostEnded& ended) {
          return ended.exitStatus;
        }
      },
      {.ownGroup = true});
}

// Waits for the child to end (or stop, with WUNTRACED); one still running after 20 s is killed.
int waitFor(pid_t child, int options = 0) {
  // The 0 returned after a timeout would read as a clean exit, so the recorded failure is what
  // makes the test fail, not the caller's checks on the status.
  if (std::optional<int> status =
          tests::waitForChild(child, tests::ChildClock::now() + std::chrono::seconds(20), options))
    return *status;
  tests::endChild(child);
  ADD_FAILURE() << "the child hung";
  return 0;
}

// A page of 40 by 43 cells, 1720 in all, holding one character throughout, so two pages made from
// different characters differ in every cell.
struct Page {
  explicit Page(std::uint8_t character) : cells(40 * 43, Cell{character, 0x1E}) {}
  std::vector<Cell> cells;
  DisplayFrame frame() const { return DisplayFrame{cells, 40, 43, true, CursorView{}}; }
};

// Reading /dev/zero never waits, so a host that looked for signals only when it had to wait would
// miss them. The statuses are 128 plus the signal: 15 for SIGTERM gives 143, 2 for SIGINT gives
// 130, and a lost terminal counts as SIGHUP, 129.
TEST(TerminalHostHostile, AnInputThatIsAlwaysReadyStillHearsTheSignalsAndTheTerminal) {
  struct Case {
    const char* name;
    void (*happen)(QuietTerminal& terminal);
    int status;
  };
  const Case cases[] = {
      {"SIGTERM", [](QuietTerminal&) { raise(SIGTERM); }, 143},
      {"SIGINT", [](QuietTerminal&) { raise(SIGINT); }, 130},
      {"the terminal going away", [](QuietTerminal& terminal) { terminal.hangUp(); }, 129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietTerminal terminal;
    int zero = open("/dev/zero", O_RDONLY);
    HostFiles files = terminal.files();
    // Only standard input is replaced; the host still has a real terminal to take and to watch for
    // going away.
    files.input = zero;
    {
      TerminalHost host(files, quickSettings());
      // This must follow the host's construction: raised earlier, the signal would meet its
      // default action and end the test program.
      c.happen(terminal);
      std::optional<int> status = endedWith([&] {
        // The bound turns a host that never notices into a failed check instead of a test that
        // runs for ever.
        for (int byte = 0; byte < (64 << 20); ++byte) host.readInputByte();
      });
      EXPECT_EQ(status, c.status) << "64 MiB of zeros read, and it went on";
    }
    close(zero);
  }
}

// Reading a directory, or a descriptor without read access, fails with an error, whereas a real
// end of input reads as zero bytes. The host has to keep the two apart and throw, or a broken
// redirection would pass for an empty file.
TEST(TerminalHostHostile, AnInputThatCannotBeReadIsAnErrorNotItsEnd) {
  struct Case {
    const char* name;
    int fd;
  };
  const int directory = open("/tmp", O_RDONLY | O_DIRECTORY);
  const int writeOnly = open("/dev/null", O_WRONLY);
  const Case cases[] = {
      {"a directory", directory},
      {"a descriptor open only for writing, as nohup leaves it", writeOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietTerminal terminal;
    HostFiles files = terminal.files();
    files.input = c.fd;
    TerminalHost host(files, quickSettings());
    EXPECT_THROW(host.readInputByte(), StandardInputFailed);
  }
  close(directory);
  close(writeOnly);
}

// Each case writes the same seven characters and differs in where they go. The host is destroyed
// before either pipe is read, so whatever it writes or reports on its way out is included.
TEST(TerminalHostHostile, AReportThatCannotBeWrittenIsSaidOnStandardError) {
  struct Case {
    const char* name;
    bool readerOpen;
    const char* device;
    const char* error;
  };
  const Case cases[] = {
      {"a pipe", true, nullptr, ""},
      {"a pipe with no reader", false, nullptr, "cavedart: cannot write standard output: Broken pipe\n"},
      {"a full device", false, "/dev/full",
       "cavedart: cannot write standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietTerminal terminal;
    int output[2];
    int error[2];
    ASSERT_EQ(pipe(output), 0);
    // Nothing is written to this pipe in the case that succeeds. Without O_NONBLOCK the read below
    // would wait for ever there, because the test itself holds the writing end open.
    ASSERT_EQ(pipe2(error, O_NONBLOCK), 0);
    if (c.device != nullptr) {
      close(output[1]);
      output[1] = open(c.device, O_WRONLY);
    }
    // With no reader, a write to the pipe fails with EPIPE and also raises SIGPIPE, whose default
    // action ends the process. Getting the message at all therefore shows that the signal did not
    // kill the program.
    if (!c.readerOpen) close(output[0]);
    {
      HostFiles files = terminal.files();
      files.output = output[1];
      files.error = error[1];
      TerminalHost host(files, quickSettings());
      for (char letter : std::string_view("*Break*")) host.writeOutputByte(static_cast<std::uint8_t>(letter));
    }
    char text[128] = {};
    ssize_t count = read(error[0], text, sizeof text - 1);
    // An empty non-blocking pipe gives a count of -1, which is raised to 0 so that it compares as
    // an empty message.
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(std::max<ssize_t>(count, 0))), c.error);
    if (c.readerOpen) {
      char report[16] = {};
      EXPECT_EQ(read(output[0], report, sizeof report), 7) << "written in one piece";
      close(output[0]);
    }
    close(output[1]);
    close(error[0]);
    close(error[1]);
  }
}

// SIGTERM comes last, behind 70000 window-size signals that the host has had no chance to deal
// with, and must still end the wait with 128 + 15 = 143.
TEST(TerminalHostHostile, ASignalToStopIsNotLostInAFloodOfOthers) {
  QuietTerminal terminal;
  TerminalHost host(terminal.files(), quickSettings());
  for (int i = 0; i < 70000; ++i) raise(SIGWINCH);
  raise(SIGTERM);
  // The key gives waitForInput() a reason to return, so a lost SIGTERM shows as an empty status
  // and not as a hang.
  terminal.type("k");
  EXPECT_EQ(endedWith([&] { host.waitForInput(); }), 143);
}

// The signal is set to be ignored before the host exists, as a parent process may leave it. The
// host must not put its own handler in place of that, so the wait ends with the key and without
// HostEnded.
TEST(TerminalHostHostile, ASignalIgnoredFromTheStartStaysIgnored) {
  for (int signal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    QuietTerminal terminal;
    std::signal(signal, SIG_IGN);
    {
      TerminalHost host(terminal.files(), quickSettings());
      raise(signal);
      terminal.type("k");
      EXPECT_EQ(endedWith([&] { host.waitForInput(); }), std::nullopt);
    }
    // Signal dispositions belong to the whole process, so an ignored signal left behind would
    // change the later tests that raise it.
    std::signal(signal, SIG_DFL);
  }
}

TEST(TerminalHostHostile, AFloodOfKeysLetsTheFrameEnd) {
  QuietTerminal terminal;
  TerminalHost host(terminal.files(), quickSettings());
  KeySinkRecorder sink;
  terminal.type(std::string(3000, 'a'));
  host.pollAtSample(sink);
  terminal.type(std::string(3000, 'a'));
  int polls = 1;
  // Counts the polls until one brings no new stroke. If the first brings none, the count stays 1;
  // if the first brings some and the second none, it is 2, the most allowed. The cap of 100 ends
  // the loop for a host that keeps delivering.
  for (sink.strokes.clear(); polls < 100; ++polls) {
    std::size_t before = sink.strokes.size();
    host.poll(sink);
    if (sink.strokes.size() == before) break;
  }
  EXPECT_LE(polls, 2) << "the keys that came during the frame's work wait for the next frame";
}

// The child alternates two wholly different pages, so each frame has plenty to write to a terminal
// that takes nothing. A host that blocked in a write would never reach the signal, and waitFor()
// would report it as hung.
TEST(TerminalHostHostile, ATerminalThatStopsReadingHoldsUpNeitherTheFramesNorTheSignals) {
  QuietTerminal terminal;
  pid_t child = runAsJob([&]() -> int {
    TerminalHost host(terminal.files(), quickSettings());
    terminal.stopReading();
    Page pages[] = {Page('A'), Page('B')};
    KeySinkRecorder sink;
    for (int frame = 0; frame < 300; ++frame) {
      host.show(pages[frame % 2].frame());
      host.pollAtSample(sink);
    }
    raise(SIGTERM);
    // Only HostEnded leads out of this loop; runAsJob() turns it into the exit status checked
    // below.
    for (;;) host.pollAtSample(sink);
  });
  int status = waitFor(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(terminal.givenBack());
}

TEST(TerminalHostHostile, ACrashWhileTheTerminalIsTakenPutsItBack) {
  QuietTerminal terminal;
  // The terminal takes nothing, so the host waits with the terminal raw before its first frame.
  terminal.stopReading();
  pid_t child = runAsJob([&] {
    TerminalHost host(terminal.files(), quickSettings());
    pause();
    return 0;
  });
  // Waits up to about ten seconds for the child to take the terminal. A signal sent sooner could
  // kill it with nothing to put back, and the test would prove nothing.
  for (int tries = 0; tries < 10000 && !terminal.raw(); ++tries) usleep(1000);
  ASSERT_TRUE(terminal.raw());
  kill(child, SIGUSR1);
  int status = waitFor(child);
  // The child must die of the signal itself, as its parent would expect. A host that swallowed it
  // would let pause() return and the child exit with 0.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1);
  EXPECT_TRUE(terminal.givenBack());
}

// A stop request can come as a byte or as a signal, and a SIGCONT cancels only a stop that came
// before it. So SIGTSTP then SIGCONT runs on, while SIGCONT then SIGTSTP stops.
TEST(TerminalHostHostile, CtrlZAndSigtstpStopTheJobInTheOrderTheyCame) {
  const std::string pausedTitle = "\x1b]2;cavedart - Paused";
  struct Case {
    const char* name;
    std::string typed;
    std::vector<int> signals;
    bool stops;
  };
  const Case cases[] = {
      {"SIGTSTP", "", {SIGTSTP}, true},
      {"Ctrl-Z", "\x1a", {}, true},
      {"SIGTSTP undone by a SIGCONT at once", "", {SIGTSTP, SIGCONT}, false},
      {"SIGTSTP after a SIGCONT", "", {SIGCONT, SIGTSTP}, true},
      {"Ctrl-\\, Ctrl-S and Ctrl-Q are keys", "\x1c\x13\x11", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietTerminal terminal;
    pid_t child = runAsJob([&] {
      TerminalHost host(terminal.files(), quickSettings());
      host.show(Page('x').frame());
      // Raised back to back before the first poll, so the host finds both signals waiting and has
      // to know which came first.
      for (int signal : c.signals) raise(signal);
      KeySinkRecorder sink;
      for (int frame = 0; frame < 300; ++frame) host.pollAtSample(sink);
      return 0;
    });
    // Typed once the terminal is raw, where the terminal's own Ctrl-Z no longer stops anything.
    for (int tries = 0; tries < 10000 && !terminal.raw(); ++tries) usleep(1000);
    terminal.type(c.typed);
    // With WUNTRACED the wait also returns when the child stops. In the cases that do not stop,
    // the child runs through its 300 samples and this is already its exit status.
    int status = waitFor(child, WUNTRACED);
    EXPECT_EQ(WIFSTOPPED(status), c.stops);
    if (WIFSTOPPED(status)) {
      EXPECT_EQ(WSTOPSIG(status), SIGTSTP) << "the shell says what stopped it";
      EXPECT_TRUE(terminal.givenBack()) << "while it is stopped";
      // Emptied before SIGCONT, because the first taking of the terminal wrote the same sequence
      // that is looked for afterwards.
      std::string stopped = terminal.drain();
      kill(child, SIGCONT);
      // Back from the shell, the game waits for its player, as when they went away, until a key.
      std::string after;
      for (int tries = 0; tries < 2000 && after.find(pausedTitle) == std::string::npos; ++tries) {
        usleep(1000);
        after += terminal.drain();
      }
      EXPECT_NE(after.find("\x1b[?1049h"), std::string::npos) << "taken again";
      EXPECT_NE(after.find(pausedTitle), std::string::npos) << "not paused";
      // WNOHANG gives 0 while the child is alive with nothing new to report: it has not run out
      // its samples and exited.
      EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "a frame ran while paused";
      terminal.type("a");
      status = waitFor(child);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(terminal.givenBack());
  }
}

// SuspendKey stands between the decoder and the game's sink: it keeps Ctrl-Z as a request and
// passes other keys on. In the protocol's form 122 is z and the modifier 5 is 1 plus 4 for Ctrl.
// The last case types U+2192, whose code page 437 byte equals Ctrl-Z's, so the character alone
// must not decide.
TEST(SuspendKey, CtrlZFromEitherKindOfTerminalAndNothingElse) {
  struct Case {
    const char* name;
    std::string bytes;
    bool releases;
    bool suspends;
  };
  const Case cases[] = {
      {"Ctrl-Z without the protocol", "\x1a", false, true},
      {"Ctrl-Z with the protocol", "\x1b[122;5u\x1b[122;5:3u", true, true},
      {"Ctrl-C", "\x03", false, false},
      {"z", "z", false, false},
      {"an arrow typed as text, which is 0x1A in code page 437", "\x1b[97;;8594u", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeySinkRecorder recorder;
    SuspendKey suspendKey(recorder);
    KeyDecoder decoder(suspendKey);
    decoder.setReleaseReporting(c.releases);
    std::vector<std::uint8_t> bytes = bytesOf(c.bytes);
    decoder.feed(bytes, 0);
    decoder.advanceTo(1000);
    EXPECT_EQ(suspendKey.takeRequest(), c.suspends);
    // Request and stroke exclude each other: a case that suspends leaves the recorder empty, and
    // one that does not must deliver its key.
    EXPECT_EQ(recorder.strokes.empty(), c.suspends) << "Ctrl-Z is no key of the game";
  }
}

}  // namespace
}  // namespace cavedart::platform::terminal
