#include "base/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kalvora {
namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::runtime_error(std::string(what) + " \"" + path.string() + "\". " + std::strerror(error));
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return std::nullopt;
  // Opening a folder for reading succeeds here and then reads nothing.
  if (std::filesystem::is_directory(status)) Fail("Cannot open file", path, EISDIR);
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("Cannot open file", path, errno);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Fail("Cannot read file", path, errno);
  return bytes;
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) Fail("Cannot create file", path, errno);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) Fail("Cannot write file", path, errno);
}

}  // namespace kalvora
