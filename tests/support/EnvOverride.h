#pragma once
// Sets (or removes) an environment variable for the scope of a test and puts
// back what was there. Only while no other thread of the test reads the
// environment.
#include <optional>
#include <string>

namespace kalvora::test {

class EnvOverride {
 public:
  // std::nullopt removes the variable.
  EnvOverride(std::string name, const std::optional<std::string>& value);
  ~EnvOverride();
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace kalvora::test
