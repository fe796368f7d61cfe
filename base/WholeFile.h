#pragma once
// Reading and writing a small file in one piece, with errors that say which
// file and why.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kalvora {

// The file's bytes, or nothing when no file of that name exists. A name
// that exists but cannot be read (no access, a folder) throws
// std::runtime_error.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Creates or replaces the file with `bytes`; throws std::runtime_error when
// it cannot be written.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kalvora
