#include "base/UiDispatcher.h"

#include <algorithm>
#include <chrono>

#include "base/ScopeExit.h"

namespace kalvora {

// One synchronised call: the waiting worker and the task queued for the
// user-interface thread meet here, whichever of them goes first.
struct UiDispatcher::Call {
  // Queued goes to Running or Dropped, and Running only to Done; Done and Dropped end the wait in
  // Send.
  enum class State { Queued, Running, Done, Dropped };
  explicit Call(std::function<void()> work) : task(std::move(work)) {}
  std::function<void()> task;
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::Queued;
};

// What queued tasks share with the dispatcher; held by them, so a task that
// comes up after the dispatcher went still finds out that it must not run.
struct UiDispatcher::Shared {
  std::atomic<bool> stopped{false};
  std::mutex mutex;  // guards `waiting` and the step to `stopped`
  std::vector<std::shared_ptr<Call>> waiting;
};

UiDispatcher::UiDispatcher() : shared_(std::make_shared<Shared>()) {}

UiDispatcher::~UiDispatcher() = default;

void UiDispatcher::Post(std::function<void()> task) {
  if (shared_->stopped.load()) return;
  // The wrapper holds the shared block instead of `this`, and checks again when run because Stop
  // may come while the task is queued.
  Deliver([shared = shared_, task = std::move(task)] {
    if (!shared->stopped.load()) task();
  });
}

void UiDispatcher::PostAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  if (shared_->stopped.load()) return;
  DeliverAfter(delay, [shared = shared_, task = std::move(task)] {
    if (!shared->stopped.load()) task();
  });
}

bool UiDispatcher::Send(std::function<void()> task) {
  if (OnUiThread()) {
    if (shared_->stopped.load()) return false;
    RunHere(task);
    return true;
  }
  auto call = std::make_shared<Call>(std::move(task));
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopped.load()) return false;
    shared_->waiting.push_back(call);
  }
  const bool delivered = Deliver([call] {
    {
      std::lock_guard lock(call->mutex);
      if (call->state != Call::State::Queued) return;
      call->state = Call::State::Running;
    }
    // Done even when the task throws, so its worker never waits forever.
    ScopeExit finish([&call = *call] {
      {
        std::lock_guard lock(call.mutex);
        call.state = Call::State::Done;
      }
      call.changed.notify_all();
    });
    call->task();
  });
  bool ran = false;
  {
    std::unique_lock lock(call->mutex);
    if (!delivered && call->state == Call::State::Queued) call->state = Call::State::Dropped;
    call->changed.wait(lock, [&] {
      return call->state == Call::State::Done || call->state == Call::State::Dropped;
    });
    ran = call->state == Call::State::Done;
  }
  std::lock_guard lock(shared_->mutex);
  std::erase(shared_->waiting, call);
  return ran;
}

void UiDispatcher::Stop() {
  std::vector<std::shared_ptr<Call>> waiting;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped.store(true);
    waiting = shared_->waiting;
  }
  // Works on the copy, so no call's mutex is taken while the shared one is held.
  for (const auto& call : waiting) {
    {
      std::lock_guard lock(call->mutex);
      if (call->state == Call::State::Queued) call->state = Call::State::Dropped;
    }
    call->changed.notify_all();
  }
}

bool UiDispatcher::Stopped() const { return shared_->stopped.load(); }

bool QueueUiDispatcher::Deliver(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  arrived_.notify_all();
  return true;
}

bool QueueUiDispatcher::DeliverAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  // Nothing is notified here; RunUntil wakes about every 5 ms and finds tasks that fell due.
  later_.emplace_back(std::chrono::steady_clock::now() + delay, std::move(task));
  return true;
}

int QueueUiDispatcher::RunPending() {
  int count = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      // Delayed tasks join the queue, in the order they fell due.
      const auto now = std::chrono::steady_clock::now();
      // A stable sort keeps tasks with equal due times in posting order.
      std::stable_sort(later_.begin(), later_.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      while (!later_.empty() && later_.front().first <= now) {
        tasks_.push_back(std::move(later_.front().second));
        later_.erase(later_.begin());
      }
      if (tasks_.empty()) return count;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Run without the lock, so the task may post more; those already due run in this same call and
    // are counted.
    task();
    ++count;
  }
}

bool QueueUiDispatcher::RunUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    RunPending();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_until(
            lock,
            std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)),
            [&] { return !tasks_.empty(); }) &&
        std::chrono::steady_clock::now() >= deadline) {
      // RunPending takes the mutex itself, so it must be free before this last pass.
      lock.unlock();
      RunPending();
      return done();
    }
  }
}

}  // namespace kalvora
