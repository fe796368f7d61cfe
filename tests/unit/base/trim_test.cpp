#include "base/Trim.h"

#include <gtest/gtest.h>

namespace kalvora {
namespace {

TEST(Trim, BlanksAtBothEndsOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"a", "a"},
      {" \t a b \r\n", "a b"},
      {"a \t b", "a \t b"},                        // blanks inside stay
      {"\va\f", "\va\f"},                          // vertical tab and form feed are no blanks here
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // nor is a no-break space
  };
  for (const auto& [text, trimmed] : cases)
    EXPECT_EQ(TrimBlanks(text), trimmed) << '"' << text << '"';
}

TEST(Trim, ResultIsAViewIntoTheText) {
  const std::string text = "  key  ";
  const std::string_view trimmed = TrimBlanks(text);
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(trimmed.size(), 3u);
}

TEST(Trim, AnyKindOfByte) {
  const auto control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  EXPECT_EQ(Trim("\x01 a\x1F b\x7F\x1F", control), "a\x1F b\x7F");
  EXPECT_EQ(Trim("--x--", [](char c) { return c == '-'; }), "x");
}

}  // namespace
}  // namespace kalvora
