// The owner of the worker threads: runs that end by themselves are joined,
// and the program's end stops and joins the ones still running, also those
// that wait for the user-interface thread. Built for ThreadSanitizer too.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/UiDispatcher.h"
#include "base/WorkerRegistry.h"
#include "base/WorkerThread.h"
#include "tests/support/WaitFor.h"

namespace kalvora {
namespace {

bool WaitUntil(const std::function<bool()>& done) {
  return test::WaitFor(done, std::chrono::seconds(20));
}

// What a blocked transfer is to a worker: only its abort lets it go on.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  void Open() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    opened.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex);
    opened.wait(lock, [this] { return open; });
  }
};

// A worker that frees itself, counting its runs and its ends.
struct Counts {
  std::atomic<int> ran{0};
  std::atomic<int> freed{0};
  std::atomic<int> sawStopAtStart{0};
};

class CountingWorker final : public WorkerThread {
 public:
  CountingWorker(Counts& counts, std::function<void()> body)
      : counts_(counts), body_(std::move(body)) {}
  ~CountingWorker() override { ++counts_.freed; }
  // Lets the program's end open `gate`, as a transfer's abort would.
  void AbortOpens(const std::shared_ptr<Gate>& gate) {
    SetAbort([gate] { gate->Open(); });
  }

 protected:
  void Execute() override {
    if (Terminated()) ++counts_.sawStopAtStart;
    if (body_) body_();
    ++counts_.ran;
  }

 private:
  Counts& counts_;
  std::function<void()> body_;
};

// A dispatcher nobody serves, as the user-interface thread is while it joins
// the workers; it counts the synchronised calls queued so far.
class UnservedDispatcher final : public UiDispatcher {
 public:
  std::atomic<int> queued{0};

 protected:
  bool Deliver(std::function<void()>) override {
    ++queued;
    return true;
  }
  bool OnUiThread() const override { return false; }
};

TEST(WorkerRegistry, RunsThatEndAreJoinedWithoutAStop) {
  WorkerRegistry registry;
  std::atomic<int> ran{0};
  for (int i = 0; i < 200; ++i) registry.Start([&ran] { ++ran; }, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return registry.Running() == 0; }));
  EXPECT_EQ(ran.load(), 200);
  registry.Reap();
  EXPECT_EQ(registry.Live(), 0u);

  // A new worker takes the place of every one that has ended.
  for (int i = 0; i < 20; ++i) registry.Start([] {}, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return registry.Running() == 0; }));
  auto gate = std::make_shared<Gate>();
  registry.Start([gate] { gate->Wait(); }, [gate] { gate->Open(); });
  EXPECT_EQ(registry.Live(), 1u);
  EXPECT_EQ(registry.Running(), 1u);
  registry.StopAll();
  registry.JoinAll();
  EXPECT_EQ(registry.Live(), 0u);
}

TEST(WorkerRegistry, SelfFreeingWorkersAreFreedAndJoined) {
  Counts counts;
  std::vector<std::shared_ptr<WorkerThread::Control>> controls;
  {
    WorkerRegistry registry;
    for (int i = 0; i < 100; ++i) {
      auto* worker = new CountingWorker(counts, nullptr);
      controls.push_back(worker->control());
      worker->Start(registry);
    }
    registry.JoinAll();
    EXPECT_EQ(registry.Live(), 0u);
  }
  EXPECT_EQ(counts.ran.load(), 100);
  EXPECT_EQ(counts.freed.load(), 100);
  EXPECT_EQ(counts.sawStopAtStart.load(), 0);
  for (const auto& control : controls) EXPECT_FALSE(control->running.load());
}

TEST(WorkerRegistry, StopCutsWhatRunningWorkersWaitOnAndJoinsThem) {
  Counts counts;
  WorkerRegistry registry;
  UnservedDispatcher ui;
  std::vector<std::shared_ptr<WorkerThread::Control>> controls;
  for (int i = 0; i < 16; ++i) {
    auto gate = std::make_shared<Gate>();
    auto* worker = new CountingWorker(counts, [gate] { gate->Wait(); });
    worker->AbortOpens(gate);
    controls.push_back(worker->control());
    worker->Start(registry);
  }
  // Some end by themselves meanwhile.
  for (int i = 0; i < 16; ++i) (new CountingWorker(counts, nullptr))->Start(registry);
  registry.StopAndJoin(ui);

  EXPECT_EQ(registry.Live(), 0u);
  EXPECT_EQ(counts.ran.load(), 32);
  EXPECT_EQ(counts.freed.load(), 32);
  for (const auto& control : controls) {
    EXPECT_TRUE(control->stop.load());
    EXPECT_FALSE(control->running.load());
  }
}

TEST(WorkerRegistry, WorkersWaitingForTheUserInterfaceThreadDoNotHoldUpTheEnd) {
  // The user-interface thread (this one) joins and serves no call: without
  // the release every worker below would wait for ever.
  WorkerRegistry registry;
  UnservedDispatcher ui;
  constexpr int kWorkers = 8;
  std::atomic<int> tasksRun{0};
  std::atomic<int> refused{0};
  for (int i = 0; i < kWorkers; ++i) {
    registry.Start(
        [&] {
          if (!ui.Send([&] { ++tasksRun; })) ++refused;
        },
        nullptr);
  }
  ASSERT_TRUE(WaitUntil([&] { return ui.queued.load() == kWorkers; }));
  registry.StopAndJoin(ui);

  EXPECT_EQ(registry.Live(), 0u);
  EXPECT_EQ(refused.load(), kWorkers);
  EXPECT_EQ(tasksRun.load(), 0);
  // Later hand-overs are refused at once.
  EXPECT_FALSE(ui.Send([&] { ++tasksRun; }));
  EXPECT_EQ(ui.queued.load(), kWorkers);
}

TEST(WorkerRegistry, WorkerStartedAfterTheStopIsStoppedBeforeItRuns) {
  Counts counts;
  WorkerRegistry registry;
  registry.StopAll();
  auto gate = std::make_shared<Gate>();
  auto* worker = new CountingWorker(counts, [gate] { gate->Wait(); });
  worker->AbortOpens(gate);
  worker->Start(registry);
  registry.JoinAll();
  EXPECT_EQ(counts.sawStopAtStart.load(), 1);
  EXPECT_EQ(counts.freed.load(), 1);
  EXPECT_EQ(registry.Live(), 0u);
}

TEST(WorkerRegistry, StartsFromManyThreadsWhileOthersReap) {
  Counts counts;
  WorkerRegistry registry;
  constexpr int kFeeders = 4;
  constexpr int kEach = 100;
  std::atomic<bool> fed{false};
  std::vector<std::thread> feeders;
  for (int f = 0; f < kFeeders; ++f) {
    feeders.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        // Every other worker starts one more from its own thread.
        (new CountingWorker(counts, [&registry, &counts, i] {
          if (i % 2 == 0) (new CountingWorker(counts, nullptr))->Start(registry);
        }))->Start(registry);
      }
    });
  }
  std::thread reaper([&] {
    while (!fed.load()) {
      registry.Reap();
      (void)registry.Live();
      std::this_thread::yield();
    }
  });
  for (std::thread& feeder : feeders) feeder.join();
  fed.store(true);
  reaper.join();
  // Workers started by workers still running may start after the first
  // round of joins; JoinAll goes round until none is left.
  registry.JoinAll();

  const int expected = kFeeders * kEach + kFeeders * kEach / 2;
  EXPECT_EQ(counts.ran.load(), expected);
  EXPECT_EQ(counts.freed.load(), expected);
  EXPECT_EQ(registry.Live(), 0u);
}

TEST(WorkerRegistry, WorkerKeptByItsOwnerIsWaitedForThenJoined) {
  Counts counts;
  WorkerRegistry registry;
  auto gate = std::make_shared<Gate>();
  auto worker = std::make_unique<CountingWorker>(counts, [gate] { gate->Wait(); });
  worker->FreeOnTerminate = false;
  worker->Start(registry);
  std::thread opener([gate] { gate->Open(); });
  worker->WaitFor();
  EXPECT_EQ(counts.ran.load(), 1);
  EXPECT_FALSE(worker->control()->running.load());
  worker.reset();
  EXPECT_EQ(counts.freed.load(), 1);
  opener.join();
  registry.JoinAll();
  EXPECT_EQ(registry.Live(), 0u);
}

// Workers give way to the window and the sound: their runs have a lower
// priority, and the thread that starts them keeps its own.
TEST(WorkerRegistry, WorkersRunAtTheWorkersLowerPriority) {
  Counts counts;
  WorkerRegistry registry;
  const int starter = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  std::atomic<int> seen{-100};
  auto worker = std::make_unique<CountingWorker>(
      counts, [&seen] { seen = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
  worker->FreeOnTerminate = false;
  worker->Start(registry);
  worker->WaitFor();
  registry.JoinAll();
  EXPECT_EQ(seen.load(), std::min(starter + kWorkerNice, 19));
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), starter);
}

// A program started under `nice` keeps its workers below its window: the
// workers' value counts from the thread that starts them, not from zero.
TEST(WorkerRegistry, WorkersRunBelowAStarterThatRunsNiceAlready) {
  Counts counts;
  WorkerRegistry registry;
  std::atomic<int> starter{-100};
  std::atomic<int> seen{-100};
  // A thread may raise its own nice value, never lower it again: the
  // starter is a thread of its own, so the test's thread stays as it was.
  std::thread([&] {
    const auto self = static_cast<id_t>(gettid());
    setpriority(PRIO_PROCESS, self, std::min(getpriority(PRIO_PROCESS, self) + 5, 19));
    starter = getpriority(PRIO_PROCESS, self);
    auto worker = std::make_unique<CountingWorker>(
        counts, [&seen] { seen = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
    worker->FreeOnTerminate = false;
    worker->Start(registry);
    worker->WaitFor();
  }).join();
  registry.JoinAll();
  EXPECT_EQ(seen.load(), std::min(starter.load() + kWorkerNice, 19));
}

}  // namespace
}  // namespace kalvora
