/*
 * Opens files without following a link at the final name, and moves bytes in loops that outlast
 * signals and partial transfers. Failures come back as error numbers or an invalid handle, not as
 * exceptions.
 */
#include "base/FileHandle.h"

#include <fcntl.h>

namespace kalvora {

FileHandle OpenUnfollowed(const std::filesystem::path& path, int flags) {
  return FileHandle(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
}

FileHandle CreateExclusively(const std::filesystem::path& path, int access) {
  // No O_NONBLOCK: nothing that exists is opened, so nothing can hold it.
  return FileHandle(::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    // If 4 of 10 bytes were taken, the next pass writes the remaining 6.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

int ReadToEnd(int fd, size_t limit, std::string& bytes) {
  const size_t start = bytes.size();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    // Tested before appending, so `bytes` gains at most `limit`; chunks already appended stay
    // there on failure.
    if (bytes.size() - start + static_cast<size_t>(got) > limit) return EFBIG;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace kalvora
