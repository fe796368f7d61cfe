#include "base/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

#include "base/FileHandle.h"
#include "base/HexText.h"

namespace kalvora {
namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::runtime_error(std::string(what) + " \"" + path.string() + "\". " +
                           std::strerror(error));
}

// The new content's file beside the target; it is removed again unless it
// was renamed into the target's place. Every step gives 0 or an error number.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // A fresh hidden name in `folder`, created exclusively, so neither an
  // existing file nor a link planted under that name is ever written.
  int Create(const std::filesystem::path& folder, const std::string& targetName) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path path =
          folder / ("." + targetName + "." + HexNumber(random(), 8) + HexNumber(random(), 8));
      FileHandle file = CreateExclusively(path);
      if (file.valid()) {
        file_ = std::move(file);
        path_ = std::move(path);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  int Write(std::string_view bytes) { return WriteAll(file_.get(), bytes); }

  int SetMode(mode_t mode) { return ::fchmod(file_.get(), mode) == 0 ? 0 : errno; }
  int Flush() { return ::fsync(file_.get()) == 0 ? 0 : errno; }
  int Close() { return file_.Close(); }

  int RenameTo(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    path_.clear();
    return 0;
  }

 private:
  FileHandle file_;
  std::filesystem::path path_;
};

// The file a link names, so that the link itself survives the save.
std::filesystem::path LinkTarget(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target;
}

}  // namespace

int FlushFolder(const std::filesystem::path& folder) {
  FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!handle.valid()) return 0;
  // Some file systems cannot flush a folder and say so with EINVAL.
  if (::fsync(handle.get()) != 0 && errno != EINVAL) return errno;
  return handle.Close();
}

FileContent ReadFileContent(const std::filesystem::path& path, int64_t maxBytes) {
  // Opened without waiting: a pipe planted under the name would hold the
  // open until some writer came.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return {FileContent::Status::CannotOpen, {}, errno};
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return {FileContent::Status::CannotRead, {}, errno};
  // Opening a folder for reading succeeds here and then reads nothing.
  if (S_ISDIR(info.st_mode)) return {FileContent::Status::CannotOpen, {}, EISDIR};
  // A pipe waits for its writer and a device (/dev/zero) never ends.
  if (!S_ISREG(info.st_mode)) return {FileContent::Status::CannotOpen, {}, EINVAL};
  if (info.st_size > maxBytes) return {FileContent::Status::CannotRead, {}, EFBIG};
  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  // A file that grows while it is read is held to the same bound.
  if (const int error = ReadToEnd(file.get(), static_cast<size_t>(maxBytes), bytes))
    return {FileContent::Status::CannotRead, {}, error};
  return {FileContent::Status::Read, std::move(bytes), 0};
}

FileHandle CreateFreshFile(const std::filesystem::path& path) {
  // A folder is not unlinked; the exclusive creation then fails on it.
  ::unlink(path.c_str());
  return CreateExclusively(path);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, int64_t maxBytes) {
  FileContent content = ReadFileContent(path, maxBytes);
  switch (content.status) {
    case FileContent::Status::Read:
      return std::move(content.bytes);
    case FileContent::Status::Missing:
      return std::nullopt;
    case FileContent::Status::CannotOpen:
      Fail("Cannot open file", path, content.error);
    case FileContent::Status::CannotRead:
      Fail("Cannot read file", path, content.error);
  }
  return std::nullopt;
}

void SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path target = LinkTarget(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) Fail("Cannot create file", path, EISDIR);
    // Written in place, a file without write access could not change; a
    // rename would replace it all the same.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      Fail("Cannot create file", path, errno);
    }
  }
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";

  PendingFile pending;
  if (const int error = pending.Create(folder, target.filename().string())) {
    Fail("Cannot create file", path, error);
  }
  int error = pending.Write(bytes);
  if (error == 0 && exists) error = pending.SetMode(existing.st_mode & 07777);
  if (error == 0) error = pending.Flush();
  if (error == 0) error = pending.Close();
  if (error == 0) error = pending.RenameTo(target);
  if (error == 0) error = FlushFolder(folder);
  if (error != 0) Fail("Cannot write file", path, error);
}

}  // namespace kalvora
