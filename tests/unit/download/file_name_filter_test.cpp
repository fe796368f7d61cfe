#include <gtest/gtest.h>

#include "download/core/FileNameFilter.h"

namespace kalvora {
namespace {

using namespace std::string_literals;

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(FileNameFilter, StemOfTrackName) {
  const std::string ya = "\xD1\x8F";             // "я": one UTF-16 unit, two bytes
  const std::string euro = "\xE2\x82\xAC";       // "€": one unit, three bytes
  const std::string smile = "\xF0\x9F\x98\x80";  // outside the BMP: two units, four bytes
  const struct {
    std::string name;
    std::string stem;
  } cases[] = {
      {"A/B: C?*<>|\\", "AB C"},
      {"Say \"hi\" to CON.", "Say hi to CON."},
      {":\"?\\/*<|>", ""},
      {Repeat("a", 300), Repeat("a", 246)},
      // Stem + ".mp3.part" must fit 255 bytes: 123 two-byte characters, 82
      // three-byte ones, never a character split.
      {Repeat(ya, 300), Repeat(ya, 123)},
      {Repeat(ya, 124), Repeat(ya, 123)},
      {"a" + Repeat(ya, 123), "a" + Repeat(ya, 122)},
      {Repeat(euro, 100), Repeat(euro, 82)},
      {Repeat("a", 241) + smile + "b", Repeat("a", 241) + smile + "b"},
      {Repeat("a", 243) + smile, Repeat("a", 243)},
      // Removed characters do not count towards the limit.
      {Repeat("a", 240) + Repeat(":", 10) + Repeat("b", 10), Repeat("a", 240) + Repeat("b", 6)},
      {Repeat("a", 240) + Repeat("\x01", 10) + Repeat("b", 10), Repeat("a", 240) + Repeat("b", 6)},
      // A character of two units is left out whole when only one would fit.
      {Repeat("a", 245) + smile + "b", Repeat("a", 245)},
      // NUL and the other control characters go: none may end or bend a path.
      {"cover.jpg\0 - x"s, "cover.jpg - x"},
      {"a\0/..\0/b"s, "a..b"},
      {"tab\there\r\nnew\x1b[1m\x7f\x1f end", "tabherenew[1m end"},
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
