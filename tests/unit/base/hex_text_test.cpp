#include <gtest/gtest.h>

#include <array>

#include "base/HexText.h"

namespace kalvora {
namespace {

TEST(HexText, DigitsAreUpperCase) {
  std::string digits;
  for (unsigned value = 0; value < 16; ++value) digits += HexDigit(value);
  EXPECT_EQ(digits, "0123456789ABCDEF");
  // Only the low four bits count.
  EXPECT_EQ(HexDigit(0x1A), 'A');
}

TEST(HexText, NumbersPaddedToAWidth) {
  const struct {
    unsigned value;
    int minDigits;
    const char* text;
  } cases[] = {
      {0, 0, "0"},       {0, 1, "0"},         {0, 3, "000"},
      {10, 1, "A"},      {10, 2, "0A"},       {0xD0, 1, "D0"},
      {0xD0, 4, "00D0"}, {0x1234, 2, "1234"}, {0xFFFFFFFF, 1, "FFFFFFFF"},
      {7, -1, "7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HexNumber(c.value, c.minDigits), c.text) << c.value << "/" << c.minDigits;
}

TEST(HexText, BytesTwoDigitsEachInOrder) {
  const std::array<uint8_t, 5> bytes{0x00, 0x0F, 0xF0, 0xFF, 0x5A};
  EXPECT_EQ(HexBytes(bytes), "000FF0FF5A");
  EXPECT_EQ(HexBytes({}), "");
  std::string out = "x";
  AppendHexByte(out, 0x07);
  EXPECT_EQ(out, "x07");
}

}  // namespace
}  // namespace kalvora
