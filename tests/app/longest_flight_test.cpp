/*
 * Checks how the longest flight is kept on disk: where its file goes, when a new recording takes
 * the old one's place, and what line reports the outcome. The fixture's tests hand keepIfLonger a
 * frame count and a recording built to match it, then read the file back to see which flight
 * stands. Trouble is staged with a write function that runs out of room, a kept file that does not
 * read, a leftover temporary file and two processes racing for the same path.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/file_written_whole.hpp"
#include "app/longest_flight.hpp"
#include "tests/support/child_process.hpp"

namespace cavedart::app {
namespace {

namespace fs = std::filesystem;

// A recording whose one flight is this many frames long.
std::string recordingOf(int frames) {
  return "cavedart flight 1\nversion 1.0.0\nframe_ns 55555555\nstart 9c\ninput console\noutput console\n"
         "d a 9c\nf a" +
         std::to_string(frames) + "\nend 0\n";
}

// A failed read comes back as text too, so a comparison with a recording fails and prints the
// reason.
std::string contentOf(const fs::path& path) {
  auto text = platform::readWholeFile(path, 1 << 20);
  return text.index() == 0 ? std::get<0>(text) : "unreadable: " + std::get<1>(text);
}

// A disk that takes this many bytes and then is full.
std::size_t diskRoom_bytes = 0;
ssize_t writeToAlmostFullDisk(int fd, const void* bytes, size_t count) {
  if (diskRoom_bytes == 0) {
    errno = ENOSPC;
    return -1;
  }
  // A short write comes before the failure, as on a real disk: with room for 20, a 107-byte write
  // takes 20, and the next call fails with ENOSPC.
  const size_t taken = std::min(count, diskRoom_bytes);
  diskRoom_bytes -= taken;
  return ::write(fd, bytes, taken);
}

// Each test has a new directory of its own, so no flight carries over from one to the next. The
// cavedart directory in it is not made here: the first keepIfLonger has to create it.
class LongestFlight : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/cavedart-longest-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    state_ = name;
    kept_ = state_ / "cavedart" / "longest.flight";
  }
  void TearDown() override { fs::remove_all(state_); }
  fs::path state_;
  fs::path kept_;
};

TEST(LongestFlightPath, FollowsTheStateHome) {
  EXPECT_EQ(longestFlightPath("/x/state", "/home/a"), "/x/state/cavedart/longest.flight");
  EXPECT_EQ(longestFlightPath("", "/home/a"), "/home/a/.local/state/cavedart/longest.flight");
  // A relative state home counts as unset, so the path falls back to the one under the home
  // directory.
  EXPECT_EQ(longestFlightPath("relative/state", "/home/a"), "/home/a/.local/state/cavedart/longest.flight");
  EXPECT_EQ(longestFlightPath("", ""), std::nullopt);
}

TEST_F(LongestFlight, IsKeptOnlyWhenLonger) {
  KeptFlight first = keepIfLonger(kept_, 30, recordingOf(30));
  EXPECT_TRUE(first.replaced);
  EXPECT_EQ(first.before_frames, 0u);
  EXPECT_EQ(keptFlightFrames(kept_), 30u);

  KeptFlight shorter = keepIfLonger(kept_, 20, recordingOf(20));
  EXPECT_FALSE(shorter.replaced);
  EXPECT_EQ(shorter.before_frames, 30u);
  // An equal length does not replace. The added text makes the two recordings differ, so the
  // content check below would show it if the newcomer had been written.
  KeptFlight asLong = keepIfLonger(kept_, 30, recordingOf(30) + "different");
  EXPECT_FALSE(asLong.replaced);
  EXPECT_EQ(contentOf(kept_), recordingOf(30));

  KeptFlight longer = keepIfLonger(kept_, 45, recordingOf(45));
  EXPECT_TRUE(longer.replaced);
  EXPECT_EQ(longer.before_frames, 30u);
  EXPECT_EQ(contentOf(kept_), recordingOf(45));
  EXPECT_EQ(std::distance(fs::directory_iterator(kept_.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left beside it";
}

// A game killed while it kept its flight leaves a temporary file; the next game clears it away, though
// its own flight is not the longer.
TEST_F(LongestFlight, TheTemporaryFileAKilledGameLeftGoesAtTheNextGamesEnd) {
  ASSERT_TRUE(keepIfLonger(kept_, 30, recordingOf(30)).replaced);
  const fs::path left = kept_.parent_path() / "longest.flight.Ab3xY9";
  // At 90 frames the leftover is longer than both flights played, so taking it for a kept flight
  // would show in the last check.
  platform::writeFileWhole(left, recordingOf(90));
  // Dated two minutes back, so that it stands for a file from an earlier game and not one being
  // written now.
  fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  EXPECT_FALSE(keepIfLonger(kept_, 20, recordingOf(20)).replaced);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(contentOf(kept_), recordingOf(30));
}

TEST_F(LongestFlight, AFullDiskLeavesTheOldOneAsItWas) {
  ASSERT_TRUE(keepIfLonger(kept_, 30, recordingOf(30)).replaced);
  // The disk fails at the first byte, part way, and one byte short of the end: recordingOf(90) has
  // 107 bytes, so the last room is 106.
  for (std::size_t room : {std::size_t{0}, std::size_t{20}, recordingOf(90).size() - 1}) {
    SCOPED_TRACE(room);
    diskRoom_bytes = room;
    KeptFlight kept = keepIfLonger(kept_, 90, recordingOf(90), &writeToAlmostFullDisk);
    EXPECT_FALSE(kept.replaced);
    EXPECT_EQ(kept.problem, std::string(std::strerror(ENOSPC)));
    EXPECT_EQ(contentOf(kept_), recordingOf(30));
    EXPECT_EQ(std::distance(fs::directory_iterator(kept_.parent_path()), fs::directory_iterator()), 1)
        << "the temporary file is gone";
  }
}

TEST_F(LongestFlight, AKeptFileThatDoesNotReadCountsAsNone) {
  fs::create_directories(kept_.parent_path());
  // The text stops after its header lines and holds no flight, so its length reads as 0 and even 5
  // frames replace it.
  platform::writeFileWhole(kept_, "cavedart flight 1\nversion 1\n");
  EXPECT_EQ(keptFlightFrames(kept_), 0u);
  EXPECT_TRUE(keepIfLonger(kept_, 5, recordingOf(5)).replaced);
}

// Two games that end together, each in a process of its own released at the same moment: the longer
// flight is the one kept, every time, whichever comes first.
TEST_F(LongestFlight, OfTwoGamesEndingTogetherTheLongerIsKept) {
  for (int pair = 0; pair < 20; ++pair) {
    SCOPED_TRACE(pair);
    // Each pair starts with nothing kept; otherwise the longer flight of the pair before, at least
    // 60 frames, would shut out the shorter one whatever the order.
    fs::remove_all(state_ / "cavedart");
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    const int shorter = 30 + pair;
    const int longer = 60 + pair;
    std::vector<pid_t> games;
    // Even pairs start the shorter game first, odd pairs the longer.
    for (int frames : pair % 2 == 0 ? std::vector<int>{shorter, longer} : std::vector<int>{longer, shorter}) {
      games.push_back(tests::startCopy([&] {
        // The child has to close its own copy of the write end, or its read below would never see
        // the end of the pipe.
        close(start[1]);
        char go = 0;
        // Nothing is ever written: read returns 0 once the last write end closes, which releases
        // both games together.
        [[maybe_unused]] ssize_t got = read(start[0], &go, 1);
        // Losing to a longer flight is no problem, so both games are expected to exit with 0.
        return keepIfLonger(kept_, static_cast<std::uint64_t>(frames), recordingOf(frames)).problem ? 1 : 0;
      }));
    }
    close(start[0]);
    // This is the starting signal, given only after both games have been started.
    close(start[1]);
    for (pid_t game : games) {
      const std::optional<int> status =
          tests::waitForChild(game, tests::ChildClock::now() + std::chrono::seconds(20));
      EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
      // A game still running after 20 seconds is ended here, so that it does not outlive the test.
      if (!status) tests::endChild(game);
    }
    EXPECT_EQ(keptFlightFrames(kept_), static_cast<std::uint64_t>(longer));
  }
}

// Too long to have been held, a flight is never kept; said only where it was the longer.
TEST_F(LongestFlight, TooLongToHoldIsNotKeptAndSaysWhyWhereItWasLonger) {
  ASSERT_TRUE(keepIfLonger(kept_, 30, recordingOf(30)).replaced);
  // With 20 frames against the 30 kept, the flight would not have been kept anyway, so no problem
  // is reported.
  const KeptFlight shorter = tooLongToKeep(kept_, 20, 1 << 20);
  EXPECT_EQ(shorter.problem, std::nullopt);
  const KeptFlight longer = tooLongToKeep(kept_, 90, 1 << 20);
  EXPECT_FALSE(longer.replaced);
  EXPECT_EQ(longestFlightLine(90, longer, "/s/l.flight"),
            "cavedart: longest flight: 90 columns; not kept in /s/l.flight: its recording is longer than the "
            "1048576 bytes held of it (the one kept before stays)");
  EXPECT_EQ(contentOf(kept_), recordingOf(30));
}

TEST(LongestFlightLine, SaysTheGamesFlightAndTheKeptOne) {
  struct Case {
    const char* name;
    std::uint64_t before_frames;
    bool replaced;
    const char* problem;  // none: nullptr
    std::string line;
  };
  const Case cases[] = {
      {"the first", 0, true, nullptr, "cavedart: longest flight: 40 columns; cavedart -l replays it"},
      {"longer", 12, true, nullptr,
       "cavedart: longest flight: 40 columns, the longest yet (12 before); cavedart -l replays it"},
      {"shorter", 400, false, nullptr,
       "cavedart: longest flight: 40 columns; the longest kept: 400 (cavedart -l)"},
      {"not written", 12, false, "No space left on device",
       "cavedart: longest flight: 40 columns; not kept in /s/l.flight: No space left on device (the one kept "
       "before stays)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptFlight kept{c.before_frames, c.replaced, std::nullopt};
    // The guard matters: a std::string cannot be made from a null pointer.
    if (c.problem != nullptr) kept.problem = c.problem;
    EXPECT_EQ(longestFlightLine(40, kept, "/s/l.flight"), c.line);
  }
}

}  // namespace
}  // namespace cavedart::app
