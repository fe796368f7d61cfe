/*
 * Checks the figures shown during a download by passing in byte counts and millisecond times by
 * hand, so no test waits or depends on a clock. Start sets the time origin and Begin the announced
 * size; Work then returns a view when a refresh is due and an empty optional otherwise. The caller
 * reports back with Refreshed, which moves the point the next interval is measured from.
 */
#include <gtest/gtest.h>

#include <string>

#include "upkeep/core/UpdateProgress.h"

namespace kalvora {
namespace {

TEST(UpdateProgress, PercentTextHasOneDigitAndTheLocalesSeparator) {
  struct Case {
    int64_t received;
    int64_t total;
    const char* separator;
    const char* text;
  };
  // Tenths are rounded, not cut: 2 of 3 gives 66.7, and 9999 of 10000 already shows 100.0 although
  // a byte is still to come. The separator may take several bytes in UTF-8.
  const Case cases[] = {
      {0, 0, ",", "0.0%"},  // no total: the design-time text, with its point
      {500, -1, ",", "0.0%"},       {0, 1000, ".", "0.0%"},        {455, 1000, ".", "45.5%"},
      {455, 1000, ",", "45,5%"},    {1, 3, ".", "33.3%"},          {2, 3, ",", "66,7%"},
      {9999, 10000, ".", "100.0%"}, {10000, 10000, ",", "100,0%"}, {1, 1000, "\u066B", "0\u066B1%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PercentText(c.received, c.total, c.separator), c.text)
        << c.received << "/" << c.total;
  }
}

TEST(UpdateProgress, RefreshesAtMostEvery100ms) {
  UpdateProgress progress;
  progress.Start(1000);
  progress.Begin(10000);
  EXPECT_FALSE(progress.Work(100, 1099, ".").has_value());
  ASSERT_TRUE(progress.Work(100, 1100, ".").has_value());
  // The next interval runs from this time, not from the Work call at 1100: 1204 is 99 ms later and
  // gives nothing, 1205 is 100 ms later and gives a view.
  progress.Refreshed(1105);
  EXPECT_FALSE(progress.Work(200, 1204, ".").has_value());
  EXPECT_TRUE(progress.Work(200, 1205, ".").has_value());
}

TEST(UpdateProgress, TimesFollowWholeSecondsAndSpeed) {
  struct Case {
    int64_t elapsedMs;
    int64_t received;
    const char* percent;
    const char* elapsed;
    const char* remaining;
  };
  // 10 000 bytes announced.
  const Case cases[] = {
      {999, 5000, "50.0%", "Прошло времени: 0:00",
       "Осталось времени: 0:00"},  // under a second: no speed
      {2000, 5000, "50.0%", "Прошло времени: 0:02", "Осталось времени: 0:02"},
      {2999, 1000, "10.0%", "Прошло времени: 0:02", "Осталось времени: 0:18"},
      {75000, 1000, "10.0%", "Прошло времени: 1:15", "Осталось времени: 11:32"},
      {100000, 10, "0.1%", "Прошло времени: 1:40", "Осталось времени: 0:00"},  // under 1 byte/s
  };
  // Both the seconds and the speed are whole numbers. For 1000 bytes in 75 s the speed is 13
  // bytes/s, and the 9000 bytes left take 692 s, shown as 11:32; an unrounded speed would give
  // 11:15.
  for (const auto& c : cases) {
    UpdateProgress progress;
    progress.Start(0);
    progress.Begin(10000);
    const auto view = progress.Work(c.received, c.elapsedMs, ".");
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->received, c.received);
    EXPECT_EQ(view->percent, c.percent);
    EXPECT_EQ(view->elapsed, c.elapsed) << c.elapsedMs;
    EXPECT_EQ(view->remaining, c.remaining) << c.elapsedMs;
  }
}

TEST(UpdateProgress, CompleteOnlyWhenEveryAnnouncedByteIsIn) {
  UpdateProgress progress;
  progress.Start(0);
  progress.Begin(10000);
  EXPECT_FALSE(progress.Complete(9999));
  EXPECT_TRUE(progress.Complete(10000));
  // The count must equal the announced length; passing it is not completion either.
  EXPECT_FALSE(progress.Complete(10001));
  // A body without an announced length never completes.
  progress.Begin(0);
  EXPECT_FALSE(progress.Complete(1));
}

}  // namespace
}  // namespace kalvora
