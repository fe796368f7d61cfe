/*
 * The folder's name joins suite, test and process id, so that tests running side by side in
 * separate processes do not share one.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kalvora {

class TempFolder {
 public:
  TempFolder() {
    // This is null outside a running test, so the object has to be created inside one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("kalvora-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kalvora
