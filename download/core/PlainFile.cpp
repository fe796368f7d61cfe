/*
 * Opens files in a shared folder and then checks the opened descriptor, not the name, so swapping
 * the name afterwards cannot change what was checked.
 */
#include "download/core/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kalvora {

bool IsWholePath(const std::string& path) { return path.find('\0') == std::string::npos; }

bool IsOwnPlainFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
         info.st_nlink == 1;
}

int OpenOwnPlainFile(const std::string& path, int flags) {
  if (!IsWholePath(path)) {
    errno = EINVAL;
    return -1;
  }
  FileHandle file = OpenUnfollowed(path, flags);
  if (!file.valid()) return -1;
  if (!IsOwnPlainFile(file.get())) {
    errno = EPERM;
    return -1;
  }
  // Blocking again: plain files do not block, but the flag must not stay.
  const int status = ::fcntl(file.get(), F_GETFL);
  if (status < 0 || ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return -1;
  // The caller owns the descriptor from here and must close it; on the earlier returns it stays
  // with the handle.
  return file.Release();
}

}  // namespace kalvora
