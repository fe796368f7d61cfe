#include <gtest/gtest.h>

#include "download/core/FileNameFilter.h"

namespace kalvora {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(FileNameFilter, StemOfTrackName) {
  const std::string ya = "\xD1\x8F";             // "я": one UTF-16 unit, two bytes
  const std::string smile = "\xF0\x9F\x98\x80";  // outside the BMP: two units, four bytes
  const struct {
    std::string name;
    std::string stem;
  } cases[] = {
      {"A/B: C?*<>|\\", "AB C"},
      {"Say \"hi\" to CON.", "Say hi to CON."},
      {":\"?\\/*<|>", ""},
      {Repeat("a", 300), Repeat("a", 246)},
      // The cut counts characters, not bytes.
      {Repeat(ya, 300), Repeat(ya, 246)},
      // Removed characters do not count towards the limit.
      {Repeat("a", 240) + Repeat(":", 10) + Repeat("b", 10), Repeat("a", 240) + Repeat("b", 6)},
      // A character of two units is kept when both fit, left out when one would.
      {Repeat("a", 244) + smile + "b", Repeat("a", 244) + smile},
      {Repeat("a", 245) + smile + "b", Repeat("a", 245)},
      // Bytes that start no character of Unicode count one each.
      {Repeat("a", 244) + "\xF5\x80\x80", Repeat("a", 244) + "\xF5\x80"},
      {Repeat("a", 244) + "\xC0\x80" + "b", Repeat("a", 244) + "\xC0\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(filterFileName(c.name), c.stem) << c.name;
}

TEST(FileNameFilter, HTMLtoANSIRemovesOnlyTheNine) {
  EXPECT_EQ(HTMLtoANSI("a:b\"c?d\\e/f*g<h|i>j .,;'!%\t"), "abcdefghij .,;'!%\t");
}

}  // namespace
}  // namespace kalvora
