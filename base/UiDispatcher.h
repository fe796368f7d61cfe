#pragma once
// How worker threads hand work to the user-interface thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace kalvora {

class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  // Runs `task` on the user-interface thread later; returns at once.
  virtual void Post(std::function<void()> task) = 0;
  // The synchronised call: runs `task` on the user-interface thread and
  // returns when it has run. Called on that thread itself, it runs at once.
  virtual void Send(std::function<void()> task) = 0;
};

// A dispatcher whose "user-interface thread" is whoever calls RunPending or
// RunUntil: the tests of the threaded cores use it in place of the window.
class QueueUiDispatcher final : public UiDispatcher {
 public:
  void Post(std::function<void()> task) override;
  void Send(std::function<void()> task) override;
  // Runs every queued task; returns how many ran.
  int RunPending();
  // Runs tasks as they arrive until `done` answers true or `timeoutMs` passes.
  bool RunUntil(const std::function<bool()>& done, int timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace kalvora
