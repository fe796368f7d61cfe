/*
 * Construction saves a variable's present value and then changes it; destruction writes the saved
 * value back, or unsets the variable if there was none.
 */
#include "tests/support/EnvOverride.h"

#include <cstdlib>

namespace kalvora::test {
namespace {

void Put(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

EnvOverride::EnvOverride(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied before Put, since setenv may invalidate the pointer from getenv.
  if (const char* old = ::getenv(name_.c_str())) old_ = old;
  Put(name_, value);
}

EnvOverride::~EnvOverride() { Put(name_, old_); }

}  // namespace kalvora::test
