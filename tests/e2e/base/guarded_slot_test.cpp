// A slot made by GuardedSlot runs its body once per signal, and an error
// thrown there reaches the application's handler instead of the event loop;
// the signal's other receivers still run.
#include <gtest/gtest.h>

#include <QPushButton>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ScopeExit.h"
#include "base/ui/ErrorHandling.h"

namespace kalvora {
namespace {

TEST(GuardedSlot, ErrorsGoToTheHandlerAndTheOtherReceiversStillRun) {
  std::vector<std::string> handled;
  SetApplicationErrorHandler(
      [&handled](const std::exception_ptr& error) { handled.push_back(ExceptionMessage(error)); });
  ScopeExit uninstall([] { SetApplicationErrorHandler(nullptr); });

  QPushButton button;
  int runs = 0;
  int after = 0;
  QObject::connect(&button, &QPushButton::clicked, &button, GuardedSlot([&runs] {
    ++runs;
    if (runs == 2) throw std::runtime_error("second click fails");
  }));
  QObject::connect(&button, &QPushButton::clicked, &button, [&after] { ++after; });

  button.click();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(handled.empty());
  button.click();
  button.click();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(after, 3);
  EXPECT_EQ(handled, std::vector<std::string>{"second click fails"});
}

}  // namespace
}  // namespace kalvora
