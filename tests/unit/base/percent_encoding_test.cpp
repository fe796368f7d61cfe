#include <gtest/gtest.h>

#include "base/PercentEncoding.h"

namespace kalvora {
namespace {

bool Letters(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool LettersAndSpace(unsigned char c) { return Letters(c) || c == ' '; }

TEST(PercentEncoding, EscapeIsPercentAndTwoUpperCaseDigits) {
  const std::pair<unsigned char, const char*> cases[] = {
      {0x00, "%00"}, {' ', "%20"}, {'%', "%25"}, {0xD0, "%D0"}, {0xFF, "%FF"}};
  for (const auto& [byte, text] : cases) {
    std::string out;
    AppendPercentEscape(out, byte);
    EXPECT_EQ(out, text) << int{byte};
  }
}

TEST(PercentEncoding, KeptSetAndSpaces) {
  const struct {
    const char* text;
    bool (*keep)(unsigned char);
    SpaceAs space;
    const char* encoded;
  } cases[] = {
      {"", Letters, SpaceAs::Escape, ""},
      {"ab", Letters, SpaceAs::Escape, "ab"},
      {"a b&c=1", Letters, SpaceAs::Escape, "a%20b%26c%3D%31"},
      {"a b", Letters, SpaceAs::Plus, "a+b"},
      {"a+b", Letters, SpaceAs::Plus, "a%2Bb"},        // a literal plus stays apart from a space
      {"a b", LettersAndSpace, SpaceAs::Plus, "a b"},  // what the encoder keeps comes first
      {"\xD0\x9A", Letters, SpaceAs::Escape, "%D0%9A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PercentEncode(c.text, c.keep, c.space), c.encoded) << c.text;
  // A NUL inside the text is a byte like any other.
  EXPECT_EQ(PercentEncode(std::string_view("a\0b", 3), Letters), "a%00b");
}

}  // namespace
}  // namespace kalvora
