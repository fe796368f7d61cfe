#pragma once
// Runs a tool (mpg123, openssl, ...) the way a person would from a shell,
// but without one: the arguments go to the program as they are.
#include <string>
#include <vector>

namespace kalvora::test {

struct ProgramResult {
  int exitCode = -1;   // -1 when it did not end normally
  std::string output;  // standard output and standard error together
};

// argv[0] is looked up in PATH.
ProgramResult runProgram(const std::vector<std::string>& argv);

}  // namespace kalvora::test
