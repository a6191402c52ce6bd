/*
 * Checks on real files how a save treats what already lies at its path: a symbolic link, something
 * that is not a regular file, and temporary files left beside it. Each test works in a new folder
 * under /tmp that the fixture makes and removes. The tests set up files with make, save or try to,
 * and then compare the folder's whole list of names, so a stray temporary file fails them as well.
 */
#include "app/file_written_whole.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace cavedart::platform {
namespace {

namespace fs = std::filesystem;

class FileWrittenWholeTest : public testing::Test {
 protected:
  void SetUp() override {
    // An array rather than a pointer to a literal, because mkdtemp writes the name it chose over
    // the X's.
    char name[] = "/tmp/cavedart-written-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename());
    // A directory is listed in no particular order; sorting lets the tests compare with a fixed
    // list.
    std::sort(found.begin(), found.end());
    return found;
  }
  void make(const std::string& name, const std::string& content, std::time_t age_s) const {
    // The unnamed stream is closed at the end of this statement, so its write cannot touch the
    // file's time after utimensat has set it back by age_s seconds.
    std::ofstream(folder_ / name) << content;
    const std::time_t when = std::time(nullptr) - age_s;
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, (folder_ / name).c_str(), times, 0);
  }
  static std::string contentOf(const fs::path& path) {
    auto text = readWholeFile(path, 1 << 20);
    // A failed read comes back as text with its reason, so a comparison fails and shows why.
    return text.index() == 0 ? std::get<0>(text) : "unreadable: " + std::get<1>(text);
  }

  fs::path folder_;
};

TEST_F(FileWrittenWholeTest, ASymbolicLinkIsFollowedAndStaysALink) {
  fs::create_directory(folder_ / "kept");
  make("kept/target.flight", "old", 0);
  // The target is relative to the folder the link lies in, not to the working directory.
  fs::create_symlink("kept/target.flight", folder_ / "link.flight");
  ASSERT_FALSE(writeFileWhole(folder_ / "link.flight", "new"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.flight"));
  EXPECT_EQ(contentOf(folder_ / "kept" / "target.flight"), "new");
  // Neither folder may keep a temporary file: here beside the link, and below beside its target.
  EXPECT_EQ(names(), (std::vector<std::string>{"kept", "link.flight"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "kept"), fs::directory_iterator()), 1);
}

struct NotRegularCase {
  const char* name;
  std::function<bool(const fs::path&)> make;  // false: cannot be made here (a device, but as root)
  fs::file_type type;
  const char* problem;
};

// Takes the folder and helpers from the fixture and adds the parameter, one kind of path for each
// run.
class RefusedPath : public FileWrittenWholeTest, public testing::WithParamInterface<NotRegularCase> {};

// Written over, a device, a FIFO or a socket would become a regular file; its reader would get nothing.
TEST_P(RefusedPath, IsNotARegularFileAndIsLeftAsItWas) {
  const fs::path path = folder_ / "thing";
  if (!GetParam().make(path)) GTEST_SKIP() << "only root makes device nodes";
  // The second pass of the loop goes through this link, so a refusal must look at what the link
  // leads to.
  fs::create_symlink("thing", folder_ / "link");
  for (const char* name : {"thing", "link"}) {
    SCOPED_TRACE(name);
    std::string problem;
    EXPECT_FALSE(FileWrittenWhole::create(folder_ / name, problem));
    EXPECT_EQ(problem, GetParam().problem);
    // The type shows that the refused path was not replaced, and the names that nothing was left
    // beside it.
    EXPECT_EQ(fs::status(path).type(), GetParam().type);
    EXPECT_EQ(names(), (std::vector<std::string>{"link", "thing"}));
  }
}

// Binding creates the socket's entry in the folder, and closing the descriptor does not remove it,
// so the path stays a socket for the test. The zeroed address and the copy of at most size - 1
// bytes keep the path terminated.
bool makeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedPath,
    testing::Values(
        NotRegularCase{"Fifo", [](const fs::path& path) { return mkfifo(path.c_str(), 0600) == 0; },
                       fs::file_type::fifo, "it is a FIFO, not a regular file"},
        NotRegularCase{"Folder", [](const fs::path& path) { return fs::create_directory(path); },
                       fs::file_type::directory, "it is a folder, not a regular file"},
        NotRegularCase{"Socket", makeSocket, fs::file_type::socket, "it is a socket, not a regular file"},
        // the numbers of /dev/full
        NotRegularCase{
            "CharacterDevice",
            [](const fs::path& path) { return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0; },
            fs::file_type::character, "it is a character device, not a regular file"}),
    caseName);

// What a killed game left is removed at the next save of that name; a file still being written (held
// locked by its writer), one written to within the minute, and anything of another name stay.
TEST_F(FileWrittenWholeTest, TemporaryFilesAKilledGameLeftGoAtTheNextSave) {
  // Ab3xY9, young1 and held12 are all six characters long, so only age and lock tell them apart:
  // the first is 120 seconds old and free, the second only 10 seconds old, the third old but
  // locked. The endings notes and backup~ have five and seven characters, and the last file
  // belongs to another name.
  make("rec.flight.Ab3xY9", "cavedart flight 1\n", 120);
  make("rec.flight.young1", "cavedart flight 1\n", 10);
  make("rec.flight.held12", "cavedart flight 1\n", 120);
  make("rec.flight.notes", "mine", 120);
  make("rec.flight.backup~", "mine", 120);
  make("other.flight.Ab3xY9", "cavedart flight 1\n", 120);
  // A flock lock belongs to the open file, not to the process, so this one holds against another
  // open of the file within the test too. It must be held until the save is over.
  const int writer = open((folder_ / "rec.flight.held12").c_str(), O_RDONLY);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  ASSERT_FALSE(writeFileWhole(folder_ / "rec.flight", "new"));
  close(writer);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"other.flight.Ab3xY9", "rec.flight", "rec.flight.backup~",
                                      "rec.flight.held12", "rec.flight.notes", "rec.flight.young1"}));
}

}  // namespace
}  // namespace cavedart::platform
