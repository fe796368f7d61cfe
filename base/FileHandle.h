#pragma once
// An open file descriptor, closed when its owner goes, and the ways this
// program opens and reads a file at a name others may plant something at.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace kalvora {

class FileHandle {
 public:
  explicit FileHandle(int fd = -1) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Hands the descriptor to the caller, who closes it.
  int Release() { return std::exchange(fd_, -1); }
  // 0 or the error number; 0 when nothing is open. A failing close is a
  // failed write: some file systems report what did not reach the disk
  // only here.
  int Close() {
    const int fd = std::exchange(fd_, -1);
    if (fd < 0) return 0;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Opens `path` with `flags` (the access mode, and O_CREAT where wanted)
// without following a link at the name (the open fails with ELOOP) and
// without waiting on a pipe there; the descriptor is not inherited by a
// program started later. A file it creates gets 0666 less the umask. Not
// valid when it cannot be opened; errno then says why.
FileHandle OpenUnfollowed(const std::filesystem::path& path, int flags);

// A new file at `path`, open for writing (`access` O_WRONLY, or O_RDWR for
// reading it back too) and created exclusively: whatever stands at the
// name, a link included, fails it with EEXIST, so nothing planted there is
// ever written through.
FileHandle CreateExclusively(const std::filesystem::path& path, int access = O_WRONLY);

// Writes all of `bytes` to `fd`: 0 or the error number (EIO for a write
// that takes nothing). A signal does not end the write.
int WriteAll(int fd, std::string_view bytes);

// Appends what `fd` holds from where it stands to its end to `bytes`:
// 0, or the error number of a failed read, or EFBIG as soon as more than
// `limit` bytes came (a file that grows while it is read is held to the
// bound too). A signal does not end the read.
int ReadToEnd(int fd, size_t limit, std::string& bytes);

}  // namespace kalvora
