// Hand-overs to the user-interface thread, played here by the test's own
// thread, and how they behave once the program's end has stopped them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/UiDispatcher.h"

namespace kalvora {
namespace {

TEST(UiDispatcher, SendWaitsForItsTaskOnTheServingThread) {
  QueueUiDispatcher ui;
  std::thread::id ranOn;
  bool sent = false;
  std::thread worker([&] { sent = ui.Send([&] { ranOn = std::this_thread::get_id(); }); });
  ASSERT_TRUE(ui.RunUntil([&] { return ranOn != std::thread::id(); }, 20000));
  worker.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(UiDispatcher, StopReleasesWaitersAndRefusesAllLaterWork) {
  QueueUiDispatcher ui;
  std::atomic<int> ran{0};
  ui.Post([&] { ++ran; });  // queued before the stop, run after it
  std::atomic<bool> entered{false};
  std::atomic<int> sendResult{-1};
  std::thread worker([&] {
    entered.store(true);
    sendResult.store(ui.Send([&] { ++ran; }) ? 1 : 0);
  });
  // Whether the Send got in before the stop or not, it must come back
  // without its task having run.
  while (!entered.load()) std::this_thread::yield();
  ui.Stop();
  worker.join();
  EXPECT_EQ(sendResult.load(), 0);
  EXPECT_TRUE(ui.Stopped());

  ui.Post([&] { ++ran; });
  EXPECT_FALSE(ui.Send([&] { ++ran; }));
  ui.RunPending();
  EXPECT_EQ(ran.load(), 0);
}

TEST(UiDispatcher, TaskAlreadyRunningWhenStoppedFinishesForItsSender) {
  QueueUiDispatcher ui;
  bool finished = false;
  bool sent = false;
  // The task itself stops the dispatcher: its sender still waits for it.
  std::thread worker([&] {
    sent = ui.Send([&] {
      ui.Stop();
      finished = true;
    });
  });
  ASSERT_TRUE(ui.RunUntil([&] { return ui.Stopped(); }, 20000));
  worker.join();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(sent);
}

}  // namespace
}  // namespace kalvora
