#pragma once
// Reading a small file in one piece and saving one so that a crash or a
// full disk never leaves it half written, with errors that say which file
// and why.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/FileHandle.h"

namespace kalvora {

// What reading a whole file found, for callers with their own errors.
struct FileContent {
  enum class Status { Read, Missing, CannotOpen, CannotRead };
  Status status = Status::Missing;
  std::string bytes;  // with Status::Read
  int error = 0;      // the system's error number of a failure
};

// The largest file read whole, far above any file this program keeps; a
// caller that must read a file whole bounds what it takes in by this.
inline constexpr int64_t kMaxWholeFileBytes = int64_t{256} << 20;

// Never throws for the file's sake. Only a plain file is read: a folder is
// CannotOpen (EISDIR), and so is a pipe or a device (EINVAL), which is
// never waited for; a file over `maxBytes` is CannotRead (EFBIG), and none
// of it is read.
FileContent ReadFileContent(const std::filesystem::path& path,
                            int64_t maxBytes = kMaxWholeFileBytes);

// The file's bytes, or nothing when no file of that name exists. A name
// that exists but cannot be read (no access, a folder, a pipe, a file over
// `maxBytes`) throws std::runtime_error.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         int64_t maxBytes = kMaxWholeFileBytes);

// Creates or replaces the file with `bytes`, all or nothing: the bytes go
// to a new file beside it that is flushed to disk and then renamed over it.
// A file that exists keeps its permissions; one this process may not write
// is not replaced, and neither is a folder. A link is followed: the file it
// names is replaced and the link stays. Any failure throws
// std::runtime_error and leaves nothing beside the file; up to the rename
// the earlier file is untouched (only a disk that fails to record the
// rename itself is reported after the new content took its place).
void SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Makes a rename in `folder` last through a power cut: 0 or the error
// number. A folder this process may not read cannot be flushed; the rename
// stands all the same, and 0 is returned.
int FlushFolder(const std::filesystem::path& folder);

// A new, empty file of this process's own at `path`, open for writing, made
// without following a link; whatever stood at the name (a folder excepted)
// is removed first, not written through. For names others may plant
// something at: a link would have the write land on the file it names, a
// pipe would hold the opening until some reader came, and another user's
// file could be changed after it was written. Not valid when the file
// cannot be made; errno then says why.
FileHandle CreateFreshFile(const std::filesystem::path& path);

}  // namespace kalvora
