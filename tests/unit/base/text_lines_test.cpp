#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TextLines.h"

namespace kalvora {
namespace {

TEST(VersionFile, LinesSplitAtEveryKindOfBreak) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"d41d\r\n2.1\r\nhttp://h/k\r\nSIG", {"d41d", "2.1", "http://h/k", "SIG"}},
      {"d41d\n2.1\nhttp://h/k\n", {"d41d", "2.1", "http://h/k"}},
      {"d41d\r2.1\rhttp://h/k", {"d41d", "2.1", "http://h/k"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
  }
}

}  // namespace
}  // namespace kalvora
