#pragma once
// The body of a download on its way to its target: written to
// "<target>.part" under an exclusive lock, and put in the target's place
// only when the caller says the body is whole. Until then an earlier file
// at the target stays untouched.
//
// The part file's name sits in a folder others may write to, so whatever
// stands at that name is distrusted: a link is never followed, and only a
// plain file of this user with no second name is written to.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kalvora {

// Where a download of `target` may keep its body and its note: "<base>.part"
// and "<base>.info" for the bases `target`, "<target>.1", "<target>.2" and so
// on below kPartNames. Other programs call their unfinished downloads
// "<name>.part" too: a part file is ours only with a note of ours beside it,
// and a name that holds another's is passed over for the next.
inline constexpr int kPartNames = 10;
std::string PartBase(const std::string& target, int index);

class PartFile {
 public:
  // Creates `part` (by default "<target>.part") new and empty and locks it.
  // Fails (nullopt) when anything stands at that name already (errno
  // EEXIST) or the file cannot be created.
  static std::optional<PartFile> Create(const std::string& target);
  static std::optional<PartFile> Create(const std::string& target, const std::string& part);
  // Opens the `part` an earlier attempt left, keeping its bytes, and locks
  // it; writing goes on at its end. nullopt when there is none, another
  // download holds it, or the name holds something other than a plain file
  // of this user (a link, a folder, a pipe, a file with a second name).
  static std::optional<PartFile> Reopen(const std::string& target);
  static std::optional<PartFile> Reopen(const std::string& target, const std::string& part);

  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&& other) noexcept;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  // A part file neither committed nor kept is removed.
  ~PartFile();

  // Writes all of `size` bytes; false on a write error.
  bool Write(const char* data, size_t size);
  // Bytes in the file now.
  int64_t Size() const { return size_; }
  // Empties the file to start the body over; false on an error.
  bool Restart();
  // Runs `edit` on a handle of its own of the whole file (read and write)
  // before Commit; the size is what the file holds after it.
  template <typename Edit>
  auto Rewrite(Edit&& edit) {
    auto result = edit(fd_);
    RefreshSize();
    return result;
  }
  // Flushes the file to disk and moves it onto the target, replacing what
  // was there. A failed flush or close is a failed commit, and the part file
  // is removed then.
  bool Commit();
  // Flushes the bytes written so far to disk, the file staying open; false
  // on an error.
  bool Flush();
  // Closes the file and leaves it in place for a later attempt; false (and
  // the file removed) when the close fails.
  bool Keep();
  // Removes the part file; the target stays as it was.
  void Discard();

  const std::string& partPath() const { return part_; }

 private:
  PartFile(int fd, std::string target, std::string part, int64_t size);
  static std::optional<PartFile> Open(const std::string& target, std::string part, bool keepBytes);
  void Close();
  void RefreshSize();

  int fd_ = -1;
  std::string target_;
  std::string part_;
  int64_t size_ = 0;
  // Bytes the system has been asked to write out so far.
  int64_t writtenBackTo_ = 0;
};

}  // namespace kalvora
