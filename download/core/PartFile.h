#pragma once
// The body of a download on its way to its target: written to
// "<target>.part" under an exclusive lock, and put in the target's place
// only when the caller says the body is whole. Until then an earlier file
// at the target stays untouched.
#include <cstddef>
#include <optional>
#include <string>

namespace kalvora {

class PartFile {
 public:
  // Opens "<target>.part" empty and locks it. Fails (nullopt) when the file
  // cannot be created or another download holds it. A ".part" that nobody
  // holds (left by a crash) is taken over.
  static std::optional<PartFile> Create(const std::string& target);

  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&& other) noexcept;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  // A part file never committed is removed.
  ~PartFile();

  // Writes all of `size` bytes; false on a write error.
  bool Write(const char* data, size_t size);
  // Moves the part file onto the target, replacing what was there.
  bool Commit();
  // Removes the part file; the target stays as it was.
  void Discard();

  const std::string& partPath() const { return part_; }

 private:
  PartFile(int fd, std::string target, std::string part);
  void Close();

  int fd_ = -1;
  std::string target_;
  std::string part_;
};

}  // namespace kalvora
