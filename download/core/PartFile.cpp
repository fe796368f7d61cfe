#include "download/core/PartFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace kalvora {

std::optional<PartFile> PartFile::Create(const std::string& target) {
  std::string part = target + ".part";
  // The lock is taken on an open file; if the holder renamed or removed that
  // file between our open and our lock, we hold a lock on a name that no
  // longer leads to it. Open again then, so the lock always guards the path.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return std::nullopt;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::stat(part.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      if (::ftruncate(fd, 0) != 0) {
        ::unlink(part.c_str());
        ::close(fd);
        return std::nullopt;
      }
      return PartFile(fd, target, std::move(part));
    }
    ::close(fd);
  }
  return std::nullopt;
}

PartFile::PartFile(int fd, std::string target, std::string part)
    : fd_(fd), target_(std::move(target)), part_(std::move(part)) {}

PartFile::PartFile(PartFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      part_(std::move(other.part_)) {}

PartFile& PartFile::operator=(PartFile&& other) noexcept {
  if (this != &other) {
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    target_ = std::move(other.target_);
    part_ = std::move(other.part_);
  }
  return *this;
}

PartFile::~PartFile() { Discard(); }

bool PartFile::Write(const char* data, size_t size) {
  if (fd_ < 0) return false;
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool PartFile::Commit() {
  if (fd_ < 0) return false;
  // Renamed while still locked, so no other download can take the part
  // file over between the rename and the close.
  if (std::rename(part_.c_str(), target_.c_str()) != 0) {
    Discard();
    return false;
  }
  Close();
  return true;
}

void PartFile::Discard() {
  if (fd_ < 0) return;
  ::unlink(part_.c_str());
  Close();
}

void PartFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace kalvora
