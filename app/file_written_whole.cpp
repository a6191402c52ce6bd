/*
 * Writes a file so that its path shows either the older content or the complete new one, and holds
 * a few helpers for reading files and making folders. create() resolves links, refuses targets
 * that are not regular files, clears stale temporaries and opens a locked temporary beside the
 * target. append() fills it, and commit() flushes it, closes it and renames it into place, while
 * discard() removes it. An error in between is remembered in problem_, so callers may go on
 * appending and look only at what commit() returns.
 */
#include "app/file_written_whole.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace cavedart::platform {
namespace {

// mkstemp's six letters and digits after the file's own name and a dot
constexpr std::string_view temporaryLetters = "XXXXXX";
// Compared with the time of last change: a temporary 60 seconds old stays, one of 61 may go.
constexpr std::time_t staleAfter_s = 60;
// As many links as the system follows before it gives up with ELOOP
constexpr int mostLinks = 40;

// "game.rec" gives ".", "/game.rec" gives "/" and "a/game.rec" gives "a". The temporary file must
// share the target's folder, because rename() cannot move a file between file systems.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its symbolic links are followed (itself when it is none), so that a link
// stays a link and its target is what gets written; the reason when the links lead nowhere.
std::optional<std::string> followLinks(std::string path, std::string& problem) {
  for (int link = 0; link < mostLinks; ++link) {
    struct stat status {};
    // A path that does not exist yet fails lstat() and is returned as it is, so a new file can
    // still be made there.
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) {
      problem = std::strerror(errno);
      return std::nullopt;
    }
    // readlink() adds no terminating null, so the length it returns sets the end of the string.
    const std::string to(target, static_cast<std::size_t>(length));
    // A relative target counts from the folder of the link, not from the working folder:
    // "/home/me/a.rec" linked to "saves/b.rec" becomes "/home/me/saves/b.rec".
    path = to.starts_with('/') ? to : folderOf(path) + "/" + to;
  }
  problem = std::strerror(ELOOP);
  return std::nullopt;
}

// Why the path cannot be written whole, when it names something other than a regular file.
std::optional<std::string> notARegularFile(const std::string& path) {
  struct stat status {};
  // A path that stat() cannot look up passes too; a real obstacle then shows when the temporary
  // file is made.
  if (stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
  const char* what = "not a regular file";
  if (S_ISDIR(status.st_mode)) what = "it is a folder, not a regular file";
  if (S_ISFIFO(status.st_mode)) what = "it is a FIFO, not a regular file";
  if (S_ISSOCK(status.st_mode)) what = "it is a socket, not a regular file";
  if (S_ISCHR(status.st_mode)) what = "it is a character device, not a regular file";
  if (S_ISBLK(status.st_mode)) what = "it is a block device, not a regular file";
  return what;
}

// For the name "a.flight" an entry must have 8 + 1 + 6 = 15 characters, so "a.flight.Ab12Cd"
// matches and "a.flight.old" does not.
bool isTemporaryNameOf(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + 1 + temporaryLetters.size() || !entry.starts_with(name) ||
      entry[name.size()] != '.')
    return false;
  for (char c : entry.substr(name.size() + 1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The folder's entry of the new name reaches the disk too, so the rename survives a crash.
void syncFolder(const std::string& folder) {
  // Failures here go unreported, since the rename has already taken effect by then.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::optional<FileWrittenWhole> FileWrittenWhole::create(const std::string& asked, std::string& problem,
                                                         WriteCall write) {
  const std::optional<std::string> path = followLinks(asked, problem);
  if (!path) return std::nullopt;
  if (std::optional<std::string> what = notARegularFile(*path)) {
    problem = *what;
    return std::nullopt;
  }
  removeStaleTemporaries(*path);
  std::string temporaryPath = *path + "." + std::string(temporaryLetters);
  // mkostemp() writes the letters it chose over the X's, so it needs a writable buffer that ends
  // in a null.
  std::vector<char> name(temporaryPath.begin(), temporaryPath.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    problem = std::strerror(errno);
    return std::nullopt;
  }
  // Held while it is written, so that no other game takes it for one a killed game left
  flock(fd, LOCK_EX);
  // As any file the user makes, rather than the private one of a temporary file
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so the one found is put back at once.
  umask(mask);
  // With a mask of 022 the mode becomes 0644.
  fchmod(fd, 0666 & ~mask);
  // The path kept is the one behind the links, so commit() replaces the target, and path() names
  // it rather than what was asked for.
  return FileWrittenWhole(*path, name.data(), fd, write == nullptr ? &::write : write);
}

FileWrittenWhole::FileWrittenWhole(std::string path, std::string temporaryPath, int fd, WriteCall write)
    : path_(std::move(path)), temporaryPath_(std::move(temporaryPath)), fd_(fd), write_(write) {}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
FileWrittenWhole::FileWrittenWhole(FileWrittenWhole&& other) noexcept
    : path_(std::move(other.path_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      fd_(std::exchange(other.fd_, -1)),
      write_(other.write_),
      problem_(std::move(other.problem_)) {}

FileWrittenWhole::~FileWrittenWhole() {
  if (fd_ >= 0) close(fd_);
}

// The first error is the one kept; those that follow are often only its consequences.
void FileWrittenWhole::fail(int error) {
  if (!problem_) problem_ = std::strerror(error);
}

void FileWrittenWhole::append(std::string_view bytes) {
  while (!problem_ && !bytes.empty()) {
    // A write may take only part of the bytes: if 60 of 100 are taken, the next round offers the
    // other 40.
    const ssize_t count = write_(fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // A count of 0 sets no errno, so it is reported as a full disk instead of being tried for
      // ever.
      fail(count < 0 ? errno : ENOSPC);
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::optional<std::string> FileWrittenWhole::commit() {
  // The content must be on disk before the rename, or a crash could leave the final name on a file
  // whose data never arrived.
  if (!problem_ && fsync(fd_) != 0) fail(errno);
  if (close(fd_) != 0) fail(errno);
  // Marks the descriptor as spent, so that neither discard() nor the destructor closes it again.
  fd_ = -1;
  if (!problem_ && std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) fail(errno);
  if (problem_) {
    unlink(temporaryPath_.c_str());
    return problem_;
  }
  syncFolder(folderOf(path_));
  return std::nullopt;
}

void FileWrittenWhole::discard() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(temporaryPath_.c_str());
}

void removeStaleTemporaries(const std::string& path) {
  const std::string folder = folderOf(path);
  const std::string name = nameOf(path);
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(entries)) {
    if (!isTemporaryNameOf(entry->d_name, name)) continue;
    const std::string stale = folder + "/" + entry->d_name;
    // O_NONBLOCK keeps a FIFO of a matching name from stalling the open, and O_NOFOLLOW refuses a
    // symbolic link.
    const int fd = open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && now - status.st_mtime > staleAfter_s &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(stale.c_str());
    // Closing also gives up the lock if it was taken.
    close(fd);
  }
  closedir(entries);
}

std::optional<std::string> writeFileWhole(const std::string& path, std::string_view text, WriteCall write) {
  std::string problem;
  std::optional<FileWrittenWhole> file = FileWrittenWhole::create(path, problem, write);
  if (!file) return problem;
  // A failed append needs no check here, because commit() returns its reason and removes the
  // temporary file.
  file->append(text);
  return file->commit();
}

std::optional<std::string> makeFolders(const std::string& path) {
  // Starting at 1 skips the root's slash, and running up to size() takes in the last folder:
  // "/a/b" makes "/a", then "/a/b". An empty path makes nothing and succeeds.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string folder = path.substr(0, at);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
  }
  return std::nullopt;
}

// Both alternatives are strings, so the index tells them apart: 0 holds the text, 1 the reason.
std::variant<std::string, std::string> readWholeFile(const std::string& path, std::size_t most_bytes) {
  using Result = std::variant<std::string, std::string>;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result(std::in_place_index<1>, std::strerror(errno));
  struct stat status {};
  // A folder can be opened for reading, so it is turned away here by its type.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    return Result(std::in_place_index<1>, std::strerror(EISDIR));
  }
  std::string text;
  char piece[65536];
  for (;;) {
    const ssize_t count = read(fd, piece, sizeof piece);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      // Saved first, since close() may change errno.
      const int error = errno;
      close(fd);
      return Result(std::in_place_index<1>, std::strerror(error));
    }
    if (count == 0) break;
    text.append(piece, static_cast<std::size_t>(count));
    // Checked after each piece, so the text never grows more than one piece of 65536 bytes past
    // the limit.
    if (text.size() > most_bytes) {
      close(fd);
      return Result(std::in_place_index<1>, "it is longer than " + std::to_string(most_bytes) + " bytes");
    }
  }
  close(fd);
  return Result(std::in_place_index<0>, std::move(text));
}

}  // namespace cavedart::platform
