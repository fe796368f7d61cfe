#include <gtest/gtest.h>

#include <cstdint>

#include "base/SizeText.h"

namespace kalvora {
namespace {

TEST(SizeText, MegabytesWithTwoDecimalsHalvesUp) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0.00"},
      {5242, "0.00"},    // just below half a hundredth
      {5243, "0.01"},    // just past it
      {131072, "0.13"},  // 0.125 exactly: the half goes up
      {1048576, "1.00"},
      {3502243, "3.34"},  // 3.3399...
      {10480517, "9.99"},
      {10480518, "10.00"},  // 9.995: the carry reaches the whole number
      {1293942784, "1234.00"},
      {int64_t{40} << 30, "40960.00"},  // beyond 32 bits
      // The ends of 64 bits: a hundredfold count would not fit.
      {INT64_MAX, "8796093022208.00"},
      {INT64_MIN, "-8796093022208.00"},
      {-5242, "0.00"},  // rounds to zero: no sign
      {-5243, "-0.01"},
      {-3502243, "-3.34"},
  };
  for (const auto& c : cases) EXPECT_EQ(MegabytesText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace kalvora
