#include <gtest/gtest.h>

#include <stdexcept>

#include "base/ScopeExit.h"

namespace kalvora {
namespace {

TEST(ScopeExit, RunsItsStepOnceOnEveryWayOut) {
  int runs = 0;
  {
    ScopeExit done([&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  try {
    ScopeExit done([&] { ++runs; });
    throw std::runtime_error("cut");
  } catch (const std::runtime_error&) {
    EXPECT_EQ(runs, 2) << "the step ran before the handler";
  }
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace kalvora
