#include "base/Decimal.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/ConversionErrors.h"

namespace kalvora {
namespace {

TEST(Decimal, OneSignThenDigitsAndNothingElse) {
  const struct {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"-42", -42},
      {"+42", 42},
      {"007", 7},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"-+1", std::nullopt},
      {"--1", std::nullopt},
      {"++1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1a", std::nullopt},
      {"0x10", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"\xEF\xBC\x91", std::nullopt},  // a full-width digit one
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(Decimal, StopsAtTheEndOfTheView) {
  const std::string_view text = "123456";
  EXPECT_EQ(ParseDecimal(text.substr(0, 3)), 123);
  EXPECT_EQ(ParseDecimal(text.substr(3, 0)), std::nullopt);
}

TEST(StrToInt, ThirtyTwoBitsOrTheConversionError) {
  EXPECT_EQ(StrToInt("2147483647"), INT32_MAX);
  EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(StrToInt("+17"), 17);
  for (const char* text : {"2147483648", "-2147483649", "99999999999999999999", "", "+", "12 "}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << '"' << text << "\" was taken";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace kalvora
