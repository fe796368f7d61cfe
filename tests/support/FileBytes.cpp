/*
 * Reads and writes whole files in binary mode, so no line ending is translated.
 */
#include "tests/support/FileBytes.h"

#include <fstream>
#include <sstream>

namespace kalvora::test {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // An empty or unopened file inserts nothing, which leaves the string empty.
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace kalvora::test
