/*
 * Sleeps 30 ms and checks that the tick count grew by at least 30 and does not step back
 * afterwards.
 */
#include "base/Tick.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kalvora {
namespace {

TEST(Tick, CountsTheMillisecondsThatPassed) {
  const int64_t before = MillisecondTick();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int64_t after = MillisecondTick();
  EXPECT_GE(after - before, 30);
  EXPECT_GE(MillisecondTick(), after);
}

}  // namespace
}  // namespace kalvora
