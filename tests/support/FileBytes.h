#pragma once
// Whole files as bytes, for tests that set up or check what lies on disk.
#include <filesystem>
#include <string>

namespace kalvora::test {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Replaces the file with `bytes`, making its folder first.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace kalvora::test
