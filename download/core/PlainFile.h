#pragma once
// Opening the download's own files in a folder others may write to: a name
// that leads anywhere else than to a plain file of this user is refused.
#include <string>

#include "base/FileHandle.h"

namespace kalvora {

// Whether `path` reaches the system whole: it holds no NUL.
bool IsWholePath(const std::string& path);

// Whether the open file `fd` is a plain file of this user with one name.
// A second name (a hard link) could be a file outside the folder.
bool IsOwnPlainFile(int fd);

// Opens an existing `path` with `flags` (O_RDONLY or O_WRONLY) without
// following a link and without waiting on a pipe; -1 with errno set when it
// cannot be opened or IsOwnPlainFile refuses it (EPERM).
int OpenOwnPlainFile(const std::string& path, int flags);

}  // namespace kalvora
