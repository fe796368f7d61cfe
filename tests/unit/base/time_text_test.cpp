/*
 * Checks duration text, whose minutes run past an hour (3725 = 62 * 60 + 5 gives "62:05"), and
 * rounding that sends exact halves to the even neighbour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "base/TimeText.h"

namespace kalvora {
namespace {

TEST(TimeText, SecToTime) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00"}, {65, "1:05"}, {3725, "62:05"}, {59, "0:59"}, {-1, "-0:01"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(SecToTime(seconds), text) << seconds;
}

TEST(TimeText, HalvesGoToEven) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(12.5), 12);
  EXPECT_EQ(RoundHalfEven(37.49), 37);
}

}  // namespace
}  // namespace kalvora
