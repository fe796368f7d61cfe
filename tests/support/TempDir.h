#pragma once
// A fresh temporary folder, removed with everything in it when the owner
// goes.
#include <filesystem>
#include <string_view>

namespace kalvora::test {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "kalvora-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  void remove() noexcept;

  std::filesystem::path path_;
};

}  // namespace kalvora::test
