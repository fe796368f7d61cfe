#include "download/core/PartFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/WholeFile.h"
#include "download/core/PlainFile.h"

namespace kalvora {
namespace {

// How much written data may wait in memory before the system is asked to
// start writing it out. Left alone, it all waits for the fsync of Commit,
// and a 200 MiB file then takes as long again to reach the disk after its
// last byte came in; asked along the way, the disk works while the network
// does, and Commit finds little left to wait for.
constexpr int64_t kWritebackChunk = 8 * 1024 * 1024;

// One try at opening the part file: made anew unless its bytes are kept,
// then the one that stands there; for reading too, since the finished file
// is read back for its tag. -1 with errno when that fails.
int OpenPart(const std::string& part, bool keepBytes, bool& created) {
  created = false;
  if (keepBytes) return OpenOwnPlainFile(part, O_RDWR);
  // Whatever stands at the name is not taken over: it may be another
  // program's, and the caller decides what is ours.
  FileHandle made = CreateExclusively(part, O_RDWR);
  created = made.valid();
  return made.Release();
}

// Whether the name `part` still leads to the file that was opened.
bool StillNamed(const struct stat& opened, const std::string& part) {
  struct stat named {};
  return ::lstat(part.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Puts the file's position where writing goes on: at its end when its bytes
// are kept, else at the start of it emptied. The size written from, or none.
std::optional<int64_t> WriteFrom(int fd, const struct stat& opened, bool keepBytes) {
  const int64_t size = keepBytes ? static_cast<int64_t>(opened.st_size) : 0;
  if (!keepBytes && opened.st_size != 0 && ::ftruncate(fd, 0) != 0) return std::nullopt;
  if (::lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0) return std::nullopt;
  return size;
}

}  // namespace

std::string PartBase(const std::string& target, int index) {
  return index == 0 ? target : target + "." + std::to_string(index);
}

std::optional<PartFile> PartFile::Create(const std::string& target) {
  return Open(target, target + ".part", false);
}

std::optional<PartFile> PartFile::Create(const std::string& target, const std::string& part) {
  return Open(target, part, false);
}

std::optional<PartFile> PartFile::Reopen(const std::string& target) {
  return Open(target, target + ".part", true);
}

std::optional<PartFile> PartFile::Reopen(const std::string& target, const std::string& part) {
  return Open(target, part, true);
}

std::optional<PartFile> PartFile::Open(const std::string& target, std::string part,
                                       bool keepBytes) {
  // A NUL would end the name early: the system would see another file.
  if (!IsWholePath(target) || !IsWholePath(part)) {
    errno = EINVAL;
    return std::nullopt;
  }
  // The lock is taken on an open file; if the holder renamed or removed that
  // file between our open and our lock, we hold a lock on a name that no
  // longer leads to it. Open again then, so the lock always guards the path.
  for (int attempt = 0; attempt < 4; ++attempt) {
    bool created = false;
    FileHandle file(OpenPart(part, keepBytes, created));
    if (!file.valid()) return std::nullopt;
    if (created && !IsOwnPlainFile(file.get())) return std::nullopt;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) return std::nullopt;
    if (!StillNamed(opened, part)) continue;
    const std::optional<int64_t> size = WriteFrom(file.get(), opened, keepBytes);
    if (!size) return std::nullopt;
    return PartFile(file.Release(), target, std::move(part), *size);
  }
  errno = EBUSY;
  return std::nullopt;
}

PartFile::PartFile(int fd, std::string target, std::string part, int64_t size)
    : fd_(fd),
      target_(std::move(target)),
      part_(std::move(part)),
      size_(size),
      writtenBackTo_(size) {}

PartFile::PartFile(PartFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      part_(std::move(other.part_)),
      size_(other.size_),
      writtenBackTo_(other.writtenBackTo_) {}

PartFile& PartFile::operator=(PartFile&& other) noexcept {
  if (this != &other) {
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    target_ = std::move(other.target_);
    part_ = std::move(other.part_);
    size_ = other.size_;
    writtenBackTo_ = other.writtenBackTo_;
  }
  return *this;
}

PartFile::~PartFile() { Discard(); }

bool PartFile::Write(const char* data, size_t size) {
  if (fd_ < 0) return false;
  if (const int error = WriteAll(fd_, std::string_view(data, size))) {
    errno = error;  // for the caller's message
    return false;
  }
  size_ += static_cast<int64_t>(size);
  if (size_ - writtenBackTo_ >= kWritebackChunk) {
    // Only starts the writing and does not wait for it; a failure here is
    // of no consequence, since Commit's fsync is what is checked.
    ::sync_file_range(fd_, writtenBackTo_, size_ - writtenBackTo_, SYNC_FILE_RANGE_WRITE);
    writtenBackTo_ = size_;
  }
  return true;
}

bool PartFile::Restart() {
  if (fd_ < 0) return false;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return false;
  size_ = 0;
  writtenBackTo_ = 0;
  return true;
}

bool PartFile::Commit() {
  if (fd_ < 0) return false;
  if (::fsync(fd_) != 0) {
    Discard();
    return false;
  }
  // A close can report a write the disk refused; it is checked on a second
  // handle of the file, so the lock lives on until the rename is done.
  const int held = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (held < 0) {
    Discard();
    return false;
  }
  const bool closed = ::close(std::exchange(fd_, held)) == 0;
  // Renamed while still locked, so no other download can take the part
  // file over between the rename and the close.
  if (!closed || std::rename(part_.c_str(), target_.c_str()) != 0) {
    Discard();
    return false;
  }
  // The rename stands even when the folder cannot be flushed.
  const std::filesystem::path target(target_);
  FlushFolder(target.has_parent_path() ? target.parent_path() : ".");
  Close();
  return true;
}

void PartFile::RefreshSize() {
  struct stat now {};
  if (fd_ >= 0 && ::fstat(fd_, &now) == 0) size_ = static_cast<int64_t>(now.st_size);
}

bool PartFile::Flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool PartFile::Keep() {
  if (fd_ < 0) return false;
  if (::close(fd_) != 0) {
    ::unlink(part_.c_str());
    fd_ = -1;
    return false;
  }
  fd_ = -1;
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
