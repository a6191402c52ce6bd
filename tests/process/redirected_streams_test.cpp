/*
 * Runs the redirected output and input classes on real descriptors, so the tests see actual system
 * calls. Output goes into a packet socket, where each write stays separate and can be counted, or
 * into /dev/full, where each write fails. Input comes from a pipe whose other end the test holds,
 * so it decides when data waits and when the end comes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "process/redirected_input.hpp"
#include "process/redirected_output.hpp"
#include "tests/support/read_now.hpp"

namespace cavedart::platform {
namespace {

// A pair of descriptors closed with the test.
struct Pair {
  // -1 marks an end the destructor must skip; a test that closes one itself sets it back to -1, or
  // the number would be closed twice.
  int fds[2] = {-1, -1};
  ~Pair() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
};

// Every write() to the other end, each as the one packet it made, without waiting.
std::vector<std::string> packets(int fd) {
  std::vector<std::string> got;
  char piece[65536];
  // An empty queue gives -1 and ends the loop. A closed peer would give 0 each time, so both ends
  // must be open here.
  for (ssize_t count; (count = recv(fd, piece, sizeof piece, MSG_DONTWAIT)) >= 0;)
    got.emplace_back(piece, static_cast<std::size_t>(count));
  return got;
}

TEST(RedirectedOutput, IsWrittenInOneWriteAFlushAndNoneForNothing) {
  Pair sockets;
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets.fds), 0);
  RedirectedOutput output(sockets.fds[0], STDERR_FILENO);
  const std::string report = "*Break*\r\nRedo from start\r\n";
  for (char byte : report) output.put(static_cast<std::uint8_t>(byte));
  EXPECT_TRUE(packets(sockets.fds[1]).empty());
  output.flush();
  // Nothing is held any more, so this flush must add no packet.
  output.flush();
  EXPECT_EQ(packets(sockets.fds[1]), std::vector<std::string>{report});
  // Left unflushed on purpose: finish() has to write it.
  output.put('y');
  output.finish();
  EXPECT_EQ(packets(sockets.fds[1]), std::vector<std::string>{"y"});
}

TEST(RedirectedOutput, ThatCannotBeWrittenIsSaidOnceAtTheEnd) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  Pair error;
  ASSERT_EQ(pipe2(error.fds, O_NONBLOCK | O_CLOEXEC), 0);
  RedirectedOutput output(full, error.fds[1]);
  // Three failed writes must still make one message, and the second finish() none.
  for (int write = 0; write < 3; ++write) {
    output.put('a');
    output.flush();
  }
  EXPECT_EQ(tests::readNow(error.fds[0]), "") << "said while the game goes on";
  output.finish();
  output.finish();
  EXPECT_EQ(tests::readNow(error.fds[0]),
            "cavedart: cannot write standard output: No space left on device\n");
  close(full);
}

TEST(RedirectedInput, GivesItsPiecesThenItsEndAndNoneWhileNothingWaits) {
  Pair pipe;
  ASSERT_EQ(pipe2(pipe.fds, O_NONBLOCK | O_CLOEXEC), 0);
  RedirectedInput input(pipe.fds[0]);
  // The write end is still open, so an empty pipe is not yet the end.
  EXPECT_EQ(input.readPiece(), RedirectedInput::Piece::none);
  ASSERT_EQ(write(pipe.fds[1], "yn", 2), 2);
  ASSERT_EQ(input.readPiece(), RedirectedInput::Piece::read);
  std::string got;
  while (input.hasByte()) got += static_cast<char>(input.take());
  EXPECT_EQ(got, "yn");
  close(pipe.fds[1]);
  pipe.fds[1] = -1;
  EXPECT_EQ(input.readPiece(), RedirectedInput::Piece::ended);
  EXPECT_FALSE(input.hasByte());
}

TEST(RedirectedInput, ThatCannotBeReadThrowsWithTheReason) {
  Pair pipe;
  ASSERT_EQ(pipe2(pipe.fds, O_CLOEXEC), 0);
  // Reading from a pipe's write end fails with EBADF.
  RedirectedInput input(pipe.fds[1]);
  try {
    input.readPiece();
    FAIL() << "the end that is written was read";
  } catch (const StandardInputFailed& failure) {
    EXPECT_STREQ(failure.what(), "Bad file descriptor");
  }
}

}  // namespace
}  // namespace cavedart::platform
