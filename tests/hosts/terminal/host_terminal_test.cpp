/*
 * Runs the terminal host on a pseudo-terminal whose far side is played by a thread, and checks the
 * bytes written, the keys delivered and the state left behind. That thread collects the host's
 * output and answers its keyboard query, while the test types keys, raises signals or hangs up.
 * The collected text only grows, so tests note its length at one moment and cut there later to see
 * what a step added. Cases in which the host has to die run it in a child process, while the
 * parent keeps the terminal and examines it afterwards.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/present/presentation_sequences.hpp"
#include "hosts/terminal/terminal_host.hpp"
#include "platform/host_ended.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/key_sink_recorder.hpp"
#include "tests/support/pseudo_terminal.hpp"
#include "tests/support/quick_settings.hpp"

namespace cavedart::platform::terminal {
namespace {

using namespace std::chrono_literals;

// The other side of a pseudo-terminal: it keeps everything the host writes, and answers the keyboard
// query as a terminal with or without the protocol with key releases would, or not at all.
class FakeTerminal : public tests::PseudoTerminal {
 public:
  enum class Answers { withReleases, withoutReleases, nothing };

  // The pipe has to exist before the thread starts, since the thread polls it at once. Starting
  // the thread in the body, not in the initializer list, means that the mutex, the condition and
  // the text declared after it are already constructed.
  explicit FakeTerminal(Answers answers, int columns = 80, int rows = 43)
      : PseudoTerminal(columns, rows), answers_(answers) {
    if (pipe(stop_) != 0) throw std::runtime_error("pipe");
    reader_ = std::thread([this] { readAll(); });
  }
  // The thread has to be joined before its members go, and a std::thread destroyed while joinable
  // ends the program. The pipe is closed only once nothing polls it any more.
  ~FakeTerminal() {
    hangUp();
    close(stop_[0]);
    close(stop_[1]);
  }

  // The terminal's side closes: the host's side reads an error from then on.
  void hangUp() {
    // A test may have hung up already; the destructor's call then finds the thread joined and does
    // nothing.
    if (!reader_.joinable()) return;
    // The byte wakes the thread from a poll without a timeout. The thread does the closing, so
    // after the join the terminal is gone.
    ASSERT_EQ(write(stop_[1], "x", 1), 1);
    reader_.join();
  }

  // Everything the host wrote up to now: a marker written to the terminal's own side comes last.
  std::string written() {
    // The number makes each marker different, so a wait cannot be met by the marker of another
    // call.
    std::string marker = "<marker " + std::to_string(++markers_) + ">";
    EXPECT_EQ(write(slave_, marker.data(), marker.size()), ssize_t(marker.size()));
    std::unique_lock lock(mutex_);
    // Waiting releases the mutex, which the reading thread needs to append the marker.
    EXPECT_TRUE(changed_.wait_for(lock, 5s, [&] { return output_.find(marker) != std::string::npos; }));
    std::string text = output_;
    text.erase(text.find(marker), marker.size());
    // The marker is taken out of the kept text too, so that the length of one result is a valid
    // offset into the next: written().substr(earlier.size()) is exactly what came in between.
    output_.erase(output_.find(marker), marker.size());
    return text;
  }

 private:
  void readAll() {
    char buffer[4096];
    for (;;) {
      pollfd fds[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      poll(fds, 2, -1);
      // The stop byte is looked at first and counts as an end of input, so hanging up takes the
      // same way out as a failed read.
      ssize_t count = fds[1].revents != 0 ? 0 : read(master_, buffer, sizeof buffer);
      if (count <= 0) {
        // Qualified on purpose: this class's own hangUp() would make the thread join itself.
        PseudoTerminal::hangUp();
        return;
      }
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(count));
      // Called with the mutex held, since it searches the shared text.
      answerQuery();
      changed_.notify_all();
    }
  }
  // Searches the whole text collected so far, so a query split between two reads is still found.
  // As the query then stays in the text, answered_ is what keeps it from being answered again at
  // each later read; a second query gets no reply.
  void answerQuery() {
    if (answered_ || answers_ == Answers::nothing || output_.find("\x1b[c") == std::string::npos) return;
    answered_ = true;
    // A terminal with the protocol reports its keyboard flags before its device attributes; one
    // without it answers only the attributes. That second answer lets the host tell a lack of
    // support from a slow reply.
    std::string answer = answers_ == Answers::withReleases ? "\x1b[?0u\x1b[?62;22c" : "\x1b[?62;22c";
    [[maybe_unused]] ssize_t written = write(master_, answer.data(), answer.size());
  }
  Answers answers_;
  // Carries the request to stop: the thread polls the first descriptor and hangUp() writes to the
  // second.
  int stop_[2] = {-1, -1};
  std::thread reader_;
  // Guards output_, which the reading thread fills and the test reads. answered_ belongs to the
  // reading thread alone and markers_ to the caller of written(), so neither needs it.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  bool answered_ = false;
  int markers_ = 0;
};

using tests::quickSettings;

std::size_t count(const std::string& text, std::string_view part) {
  std::size_t found = 0;
  // Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
  // "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

// Compares what is written while the host lives with what its destructor adds, for each kind of
// answer to the keyboard query. Whatever was switched on must be switched off again, and flags
// that were never pushed must not be popped.
TEST(TerminalHost, TakesTheTerminalAndGivesAllOfItBack) {
  struct Case {
    const char* name;
    FakeTerminal::Answers answers;
    bool releases;
  };
  const Case cases[] = {
      {"a terminal with key releases", FakeTerminal::Answers::withReleases, true},
      {"a terminal without them", FakeTerminal::Answers::withoutReleases, false},
      {"a terminal that answers nothing", FakeTerminal::Answers::nothing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(c.answers);
    std::string during;
    {
      TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
      EXPECT_EQ(host.releasesReported(), c.releases);
      termios raw = terminal.now();
      // With ISIG off, Ctrl-C and Ctrl-Z reach the host as bytes and do not raise signals.
      EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << "no line editing, echo or signal keys";
      EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u) << "Ctrl-S and Ctrl-Q are keys";
      during = terminal.written();
    }
    std::string all = terminal.written();
    std::string after = all.substr(during.size());
    EXPECT_TRUE(terminal.givenBack());
    EXPECT_EQ(during.find(presentationEnter), 0u);
    EXPECT_NE(during.find("\x1b[?u\x1b[c"), std::string::npos);
    // The keyboard flags are pushed once, and only after the terminal has shown that it knows the
    // protocol.
    EXPECT_EQ(count(during, "\x1b[>27u"), c.releases ? 1u : 0u);
    // behind the pop, a query whose answer marks the end of what the terminal sent with the flags on
    std::string expectedAfter = (c.releases ? "\x1b[<u\x1b[c" : "") + std::string(presentationLeave);
    EXPECT_EQ(after, expectedAfter);
  }
}

// A pipe is no terminal, so the constructor throws. No destructor runs for an object whose
// constructor threw, so the constructor itself has to undo what it had set up; the SIGTERM handler
// is the sample checked here.
TEST(TerminalHost, SetUpThatFailsLeavesNothingBehind) {
  struct sigaction before {};
  // A null new action only asks for the present one and changes nothing.
  sigaction(SIGTERM, nullptr, &before);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_THROW(TerminalHost(HostFiles{pipeFds[0], pipeFds[0], pipeFds[1]}, quickSettings()),
               TerminalUnavailable);
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  close(pipeFds[0]);
  close(pipeFds[1]);
  // The handlers it installs and removes can be installed again.
  FakeTerminal terminal(FakeTerminal::Answers::withoutReleases);
  EXPECT_NO_THROW(
      TerminalHost(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings()));
}

// The bytes ESC [ A are the Up arrow. The sink gets it both as the raw bytes of an extended key,
// 0xE0 then 0x48, and as a stroke with scan code 0x48; the letter follows as a second stroke.
TEST(TerminalHost, KeysArriveAsWhatAPcKeyboardSends) {
  FakeTerminal terminal(FakeTerminal::Answers::withoutReleases);
  TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
  KeySinkRecorder sink;
  terminal.type("\x1b[Aa");
  // Waits until the typed bytes have reached the host's side; a sample taken at once might find
  // none yet.
  host.waitForInput();
  host.pollAtSample(sink);
  ASSERT_GE(sink.scanBytes.size(), 2u);
  EXPECT_EQ(sink.scanBytes[0], 0xE0);
  EXPECT_EQ(sink.scanBytes[1], 0x48);
  ASSERT_EQ(sink.strokes.size(), 2u);
  EXPECT_EQ(sink.strokes[0].scanCode, 0x48);
  EXPECT_EQ(sink.strokes[1].character, 'a');
}

// A loss of the terminal must be noticed both in a blocking wait and in the regular sampling of a
// running game. It counts as a SIGHUP: 128 + 1 = 129.
TEST(TerminalHost, TheTerminalGoingAwayEndsTheProgramWith129) {
  struct Case {
    const char* name;
    void (*wait)(TerminalHost& host);
  };
  const Case cases[] = {
      {"waiting for a key", [](TerminalHost& host) { host.waitForInput(); }},
      {"at a sample",
       [](TerminalHost& host) {
         KeySinkRecorder sink;
         for (;;) host.pollAtSample(sink);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(FakeTerminal::Answers::withoutReleases);
    TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
    terminal.hangUp();
    try {
      c.wait(host);
      ADD_FAILURE() << "it went on";
    } catch (const HostEnded& ended) {
      EXPECT_EQ(ended.exitStatus, 129);
    }
  }
}

// For example SIGQUIT, signal 3, gives 131. No key is typed, so only the signal can end the wait.
TEST(TerminalHost, ASignalToStopEndsTheProgramWith128PlusTheSignal) {
  for (int signal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    FakeTerminal terminal(FakeTerminal::Answers::withoutReleases);
    TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
    raise(signal);
    try {
      host.waitForInput();
      ADD_FAILURE() << "it went on";
    } catch (const HostEnded& ended) {
      EXPECT_EQ(ended.exitStatus, 128 + signal);
    }
  }
}

struct Page {
  std::vector<Cell> cells = std::vector<Cell>(40 * 43, Cell{0xB2, 0x0A});
  DisplayFrame frame() const { return DisplayFrame{cells, 40, 43, true, CursorView{}}; }
};

// Follows three frames: a new one, the same again, and one with a single cell changed. Each part
// is measured from the length of the output before it.
TEST(TerminalHost, WritesAFrameOnceAndNothingWhileNothingChanges) {
  FakeTerminal terminal(FakeTerminal::Answers::withoutReleases);
  TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
  KeySinkRecorder sink;
  std::size_t start = terminal.written().size();
  Page page;
  host.show(page.frame());
  host.pollAtSample(sink);
  host.pollAtSample(sink);
  std::string first = terminal.written().substr(start);
  EXPECT_EQ(count(first, synchronizedBegin), 1u);
  // The page is filled with 0xB2, the dark shade of code page 437. That is U+2593, sent as the
  // UTF-8 bytes E2 96 93.
  EXPECT_NE(first.find("\xe2\x96\x93"), std::string::npos) << "a cell's glyph";

  host.show(page.frame());
  host.pollAtSample(sink);
  host.poll(sink);
  EXPECT_EQ(terminal.written().size(), start + first.size()) << "the same frame again writes nothing";

  page.cells[0].character = 'X';
  host.show(page.frame());
  host.beep();
  host.beep();
  host.pollAtSample(sink);
  std::string second = terminal.written().substr(start + first.size());
  EXPECT_EQ(count(second, synchronizedBegin), 1u);
  EXPECT_NE(second.find('X'), std::string::npos);
  EXPECT_EQ(count(second, "\a"), 1u) << "the beeps of a frame ring once, with the frame";
  // A full page has 1720 cells and could not fit in 100 bytes, so this bound holds only if the
  // unchanged cells are left out.
  EXPECT_LT(second.size(), 100u) << "only what changed";
}

// Text for the console is shown twice: as cells on the page while the host runs, and as plain text
// on the user's own screen after the host has left it. Otherwise a message would vanish together
// with the game's screen.
TEST(TerminalHost, ConsoleTextShowsOnThePageAndStaysOnTheUsersScreen) {
  FakeTerminal terminal(FakeTerminal::Answers::withoutReleases);
  std::string during;
  {
    TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
    ASSERT_TRUE(host.outputIsConsole());
    Page page;
    host.show(page.frame());
    for (char c : std::string_view("\r\nOverflow\r\n")) host.writeOutputByte(static_cast<std::uint8_t>(c));
    // Lets waitForInput() return; by then the text must have been drawn.
    terminal.type("k");
    host.waitForInput();
    during = terminal.written();
  }
  std::string after = terminal.written().substr(during.size());
  EXPECT_NE(during.find("O v e r f l o w"), std::string::npos) << "drawn as cells, each two columns wide";
  std::string_view leave = presentationLeave;
  ASSERT_EQ(after.substr(0, leave.size()), leave);
  std::string text = after.substr(leave.size());
  std::erase(text, '\r');  // the terminal's own output processing is back
  EXPECT_EQ(text, "\nOverflow\n") << "written again once the user's screen is back";
}

// 40 cells of two columns each need 80 columns, and 43 rows, so 30 by 20 cannot hold the page.
// Keys must still get through, or the player could not leave.
TEST(TerminalHost, TooSmallItWaitsButEscapeStillEndsTheGame) {
  FakeTerminal terminal(FakeTerminal::Answers::withoutReleases, 30, 20);
  TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
  Page page;
  host.show(page.frame());
  terminal.type("\x1b");
  KeySinkRecorder sink;
  host.pollAtSample(sink);
  EXPECT_EQ(sink.scanBytes, std::vector<std::uint8_t>{0x01}) << "the sample sees Escape's make";
  EXPECT_NE(terminal.written().find("too small"), std::string::npos);
}

// Being some terminal is not enough: another one counts as a redirection, while a second
// descriptor for the same terminal counts as the console. Comparing descriptor numbers would get
// the second case wrong.
TEST(TerminalHost, StandardStreamsAreTheConsoleOnlyWhenTheyAreThisTerminal) {
  FakeTerminal terminal(FakeTerminal::Answers::withoutReleases);
  FakeTerminal other(FakeTerminal::Answers::withoutReleases);
  // O_NOCTTY keeps this open from making the terminal the controlling one of the test program.
  int byName = open(ttyname(terminal.slave()), O_RDWR | O_NOCTTY);
  ASSERT_GE(byName, 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  struct Case {
    const char* name;
    int fd;
    bool console;
  };
  const Case cases[] = {
      {"the terminal's own descriptor", terminal.slave(), true},
      {"the same terminal opened by its name", byName, true},
      {"another terminal", other.slave(), false},
      {"a pipe", pipeFds[1], false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalHost host(HostFiles{terminal.slave(), c.fd, c.fd}, quickSettings());
    EXPECT_EQ(host.inputIsConsole(), c.console);
    EXPECT_EQ(host.outputIsConsole(), c.console);
  }
  close(byName);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(TerminalHost, RedirectedStreamsReadAndWriteTheirFiles) {
  FakeTerminal terminal(FakeTerminal::Answers::withoutReleases);
  int input[2];
  int output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  ASSERT_EQ(write(input[1], "y\r", 2), 2);
  // With the writing end closed, the read after the two bytes reports the end of the input; left
  // open, it would wait for ever.
  close(input[1]);
  {
    TerminalHost host(HostFiles{terminal.slave(), input[0], output[1]}, quickSettings());
    EXPECT_EQ(host.readInputByte(), std::optional<std::uint8_t>('y'));
    // The carriage return arrives as it was written, with no line-end translation.
    EXPECT_EQ(host.readInputByte(), std::optional<std::uint8_t>('\r'));
    EXPECT_EQ(host.readInputByte(), std::nullopt) << "the end of the input";
    for (char c : std::string_view("*Break*")) host.writeOutputByte(static_cast<std::uint8_t>(c));
  }
  close(output[1]);
  char report[32] = {};
  EXPECT_EQ(read(output[0], report, sizeof report), 7);
  EXPECT_STREQ(report, "*Break*");
  EXPECT_EQ(terminal.written().find("*Break*"), std::string::npos) << "the report is not on the terminal";
  close(input[0]);
  close(output[0]);
}

// These signals end a process by default, without running destructors, so the terminal has to be
// put back on the way out. The child must then still die of the same signal, which its parent sees
// as WIFSIGNALED and not as an exit status.
TEST(TerminalHost, ACrashOrADeadlySignalPutsTheTerminalBackAndStillDiesOfIt) {
  struct Case {
    const char* name;
    int signal;
  };
  const Case cases[] = {
      {"a crash", SIGSEGV},           {"a user signal", SIGUSR1}, {"an alarm", SIGALRM},
      {"a profiling timer", SIGPROF}, {"a CPU limit", SIGXCPU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(FakeTerminal::Answers::withReleases);
    std::size_t before = terminal.written().size();
    const pid_t child = tests::startCopy([&] {
      TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
      raise(c.signal);
      return 0;
    });
    ASSERT_GE(child, 0);
    const std::optional<int> ended = tests::waitForChild(child, tests::ChildClock::now() + 20s);
    if (!ended) tests::endChild(child);
    ASSERT_TRUE(ended) << "the child hung";
    const int status = *ended;
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, c.signal);
    std::string written = terminal.written().substr(before);
    // Unlike an orderly end, which asks one more query after popping the keyboard flags, a death
    // goes straight on to leaving the screen.
    std::string restore = "\x1b[<u" + std::string(presentationLeave);
    EXPECT_EQ(count(written, restore), 1u);
    // The last match has to start exactly its own length before the end, so nothing may be written
    // after the restore.
    EXPECT_EQ(written.rfind(restore), written.size() - restore.size()) << "the restore comes last";
    EXPECT_TRUE(terminal.givenBack());
  }
}

TEST(TerminalHost, ACrashWhilePausedGivesTheUsersTitleBackToo) {
  // No row to spare under the picture: the pause is said in the title, the user's kept on its stack.
  const std::string titlePush = "\x1b[22;2t";
  const std::string titlePop = "\x1b[23;2t";
  FakeTerminal terminal(FakeTerminal::Answers::withReleases);
  // Only the calling thread goes on in the child. The terminal's reading thread stays in the
  // parent and keeps collecting what the child writes.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
    Page page;
    host.show(page.frame());
    KeySinkRecorder sink;
    // Runs until the signal kills the child, which keeps it from going on into the parent's checks
    // below.
    for (;;) host.pollAtSample(sink);
  }
  auto waitForOutput = [&](std::string_view part) {
    // Looks up to 500 times, 10 ms apart, so it gives up after five seconds or a little more.
    for (int tries = 0; tries < 500; ++tries) {
      if (terminal.written().find(part) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  // The key is typed only once a frame has appeared, when the child's host is surely running and
  // has set up its keyboard.
  EXPECT_TRUE(waitForOutput(synchronizedBegin)) << "no frame drawn";
  terminal.type("\x1b[57362u\x1b[57362;1:3u");  // the Pause key
  EXPECT_TRUE(waitForOutput(titlePush)) << "the title does not say it is paused";
  // Sent after the title has been pushed, so that there is one to pop. A crash before the pause
  // would leave that step untested.
  kill(child, SIGSEGV);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
  std::string written = terminal.written();
  // The title is popped between the keyboard flags and the screen, and only in a death while
  // paused; the test of deadly signals above expects the same ending without it.
  std::string restore = "\x1b[<u" + titlePop + std::string(presentationLeave);
  EXPECT_EQ(written.rfind(restore), written.size() - restore.size()) << "the restore comes last";
  EXPECT_TRUE(terminal.givenBack());
}

// By default SIGUSR2 would kill the child, and a host that installed its handler regardless would
// die of it too. An exit with 0 shows that the signal stayed ignored, as it was before the host
// was made.
TEST(TerminalHost, ASignalIgnoredFromTheStartStaysIgnored) {
  FakeTerminal terminal(FakeTerminal::Answers::withoutReleases);
  const pid_t child = tests::startCopy(
      [&] {
        TerminalHost host(HostFiles{terminal.slave(), terminal.slave(), terminal.slave()}, quickSettings());
        raise(SIGUSR2);
        return 0;
      },
      {.ignoredSignals = {SIGUSR2}});
  ASSERT_GE(child, 0);
  const std::optional<int> status = tests::waitForChild(child, tests::ChildClock::now() + 20s);
  if (!status) tests::endChild(child);
  ASSERT_TRUE(status) << "the child hung";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace
}  // namespace cavedart::platform::terminal
