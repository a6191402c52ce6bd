#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace cavedart::platform {

// How bytes reach a file; a test gives one that fails as a full disk would.
using WriteCall = ssize_t (*)(int fd, const void* bytes, size_t count);

// A file written piece by piece under a temporary name in its folder, and given its own name only once
// it is complete, so that a file of that name is never half written: an older one stays until then.
class FileWrittenWhole {
 public:
  // The temporary file is made at once; nothing on failure, with the reason in `problem`.
  static std::optional<FileWrittenWhole> create(const std::string& path, std::string& problem,
                                                WriteCall write = nullptr);
  FileWrittenWhole(FileWrittenWhole&& other) noexcept;
  FileWrittenWhole& operator=(FileWrittenWhole&&) = delete;
  // A file never committed keeps its temporary name, with what was written to it.
  ~FileWrittenWhole();

  // Written at once, so that what was played so far is on disk whatever ends the program. After a
  // failure nothing more is written, and commit() gives the reason.
  void append(std::string_view bytes);
  // Flushed to the disk and renamed over the path; the reason when that failed, after which the
  // temporary file is gone and an older file of the path is as it was.
  std::optional<std::string> commit();

  // Nothing is written under the path; the temporary file goes.
  void discard();

  const std::string& path() const { return path_; }

 private:
  FileWrittenWhole(std::string path, std::string temporaryPath, int fd, WriteCall write);
  void fail(int error);

  std::string path_;
  std::string temporaryPath_;
  int fd_;
  WriteCall write_;
  std::optional<std::string> problem_;
};

// Removes the temporary files of this path that a killed game left: regular files of its name and
// mkstemp's six characters, untouched for a minute, which no live writer holds locked. Every file made
// as above does it first.
void removeStaleTemporaries(const std::string& path);

// The whole text written to the path as above; the reason when it could not be.
std::optional<std::string> writeFileWhole(const std::string& path, std::string_view text,
                                          WriteCall write = nullptr);

// The folder and the folders above it, made where missing (only the user may enter them); the reason
// when that failed.
std::optional<std::string> makeFolders(const std::string& path);

// A whole file's text, or the reason it cannot be read, which a file longer than `most_bytes` is too.
std::variant<std::string, std::string> readWholeFile(const std::string& path, std::size_t most_bytes);

}  // namespace cavedart::platform
