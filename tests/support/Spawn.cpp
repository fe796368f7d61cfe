/*
 * Builds an argument vector without copying text, so changing a string in `args` afterwards can
 * leave its pointer dangling.
 */
#include "tests/support/Spawn.h"

namespace kalvora::test {

std::vector<char*> ArgumentVector(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace kalvora::test
