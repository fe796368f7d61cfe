#include <gtest/gtest.h>

#include <optional>

#include "download/core/TimeLeft.h"

namespace kalvora {
namespace {

TEST(TimeLeft, ToldAfterTwoSecondsFromTheRecentSpeed) {
  TimeLeft left;
  left.Start(1000, 0);
  // A slow start: 10 KB in the first two seconds ...
  left.Sample(1500, 2500);
  left.Sample(2999, 10000);
  EXPECT_EQ(left.SecondsLeft(1'000'000), std::nullopt);  // too early
  // ... then 100 000 bytes a second for six seconds.
  for (uint32_t t = 3000; t <= 9000; t += 250) left.Sample(t, 10000 + (t - 3000) * 100);
  // 390 000 bytes left at 100 000 a second: the slow start does not count.
  EXPECT_EQ(left.SecondsLeft(1'000'000), 4);
  EXPECT_EQ(left.SecondsLeft(610'000), 0);
  EXPECT_EQ(left.SecondsLeft(0), std::nullopt);  // no total announced
}

TEST(TimeLeft, NothingToldWhileNothingArrivesAndRoundedUp) {
  TimeLeft left;
  left.Start(0, 500);
  left.Sample(2500, 500);
  EXPECT_EQ(left.SecondsLeft(1000), std::nullopt);
  left.Sample(3000, 1500);               // 1000 bytes over 3 s
  EXPECT_EQ(left.SecondsLeft(2501), 4);  // 3.003 s
}

TEST(TimeLeft, TheTickClockWrapping) {
  TimeLeft left;
  const uint32_t start = 0xFFFFF000u;
  left.Start(start, 0);
  for (uint32_t i = 1; i <= 20; ++i) left.Sample(start + i * 250, i * 25'000);
  EXPECT_EQ(left.SecondsLeft(1'500'000), 10);
  // A restart forgets the earlier attempt.
  left.Start(5, 0);
  EXPECT_EQ(left.SecondsLeft(1'500'000), std::nullopt);
}

TEST(TimeLeft, AHugeAnnouncedTotalGivesNoFigure) {
  TimeLeft left;
  left.Start(0, 0);
  left.Sample(3000, 3);
  EXPECT_EQ(left.SecondsLeft(INT64_MAX), std::nullopt);
}

}  // namespace
}  // namespace kalvora
