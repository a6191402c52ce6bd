#include "app/file_written_whole.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace cavedart::platform {
namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The folder's entry of the new name reaches the disk too, so the rename survives a crash.
void syncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::optional<FileWrittenWhole> FileWrittenWhole::create(const std::string& path, std::string& problem,
                                                         WriteCall write) {
  std::string temporaryPath = path + ".XXXXXX";
  std::vector<char> name(temporaryPath.begin(), temporaryPath.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    problem = std::strerror(errno);
    return std::nullopt;
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  // As any file the user makes, rather than the private one of a temporary file
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  return FileWrittenWhole(path, name.data(), fd, write == nullptr ? &::write : write);
}

FileWrittenWhole::FileWrittenWhole(std::string path, std::string temporaryPath, int fd, WriteCall write)
    : path_(std::move(path)), temporaryPath_(std::move(temporaryPath)), fd_(fd), write_(write) {}

FileWrittenWhole::FileWrittenWhole(FileWrittenWhole&& other) noexcept
    : path_(std::move(other.path_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      fd_(std::exchange(other.fd_, -1)),
      write_(other.write_),
      problem_(std::move(other.problem_)) {}

FileWrittenWhole::~FileWrittenWhole() {
  if (fd_ >= 0) close(fd_);
}

void FileWrittenWhole::fail(int error) {
  if (!problem_) problem_ = std::strerror(error);
}

void FileWrittenWhole::append(std::string_view bytes) {
  while (!problem_ && !bytes.empty()) {
    const ssize_t count = write_(fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      fail(count < 0 ? errno : ENOSPC);
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::optional<std::string> FileWrittenWhole::commit() {
  if (!problem_ && fsync(fd_) != 0) fail(errno);
  if (close(fd_) != 0) fail(errno);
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

std::optional<std::string> writeFileWhole(const std::string& path, std::string_view text, WriteCall write) {
  std::string problem;
  std::optional<FileWrittenWhole> file = FileWrittenWhole::create(path, problem, write);
  if (!file) return problem;
  file->append(text);
  return file->commit();
}

std::optional<std::string> makeFolders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string folder = path.substr(0, at);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
  }
  return std::nullopt;
}

std::variant<std::string, std::string> readWholeFile(const std::string& path, std::size_t most_bytes) {
  using Result = std::variant<std::string, std::string>;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result(std::in_place_index<1>, std::strerror(errno));
  struct stat status {};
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
      const int error = errno;
      close(fd);
      return Result(std::in_place_index<1>, std::strerror(error));
    }
    if (count == 0) break;
    text.append(piece, static_cast<std::size_t>(count));
    if (text.size() > most_bytes) {
      close(fd);
      return Result(std::in_place_index<1>, "it is longer than " + std::to_string(most_bytes) + " bytes");
    }
  }
  close(fd);
  return Result(std::in_place_index<0>, std::move(text));
}

}  // namespace cavedart::platform
