#include "base/UiDispatcher.h"

#include <chrono>
#include <future>

namespace kalvora {

void QueueUiDispatcher::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  arrived_.notify_all();
}

void QueueUiDispatcher::Send(std::function<void()> task) {
  std::promise<void> ran;
  auto done = ran.get_future();
  Post([&] {
    task();
    ran.set_value();
  });
  done.wait();
}

int QueueUiDispatcher::RunPending() {
  int count = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return count;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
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
    if (!arrived_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                          std::chrono::milliseconds(5)),
                             [&] { return !tasks_.empty(); }) &&
        std::chrono::steady_clock::now() >= deadline) {
      lock.unlock();
      RunPending();
      return done();
    }
  }
}

}  // namespace kalvora
