#pragma once
// How worker threads hand work to the user-interface thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kalvora {

class UiDispatcher {
 public:
  UiDispatcher();
  virtual ~UiDispatcher();
  UiDispatcher(const UiDispatcher&) = delete;
  UiDispatcher& operator=(const UiDispatcher&) = delete;

  // Runs `task` on the user-interface thread later; returns at once.
  void Post(std::function<void()> task);
  // Runs `task` on the user-interface thread once `delay` has passed;
  // returns at once.
  void PostAfter(std::chrono::milliseconds delay, std::function<void()> task);
  // The synchronised call: runs `task` on the user-interface thread and
  // returns when it has run. Called on that thread itself, it runs at once.
  // False when the task did not run because the dispatcher stopped first.
  bool Send(std::function<void()> task);

  // The program's end: from now on nothing more runs through here. Post
  // drops its task, Send returns false at once, tasks still queued are
  // skipped, and every Send that waits for a task not yet begun returns
  // false now, so a worker waiting in one can end while the user-interface
  // thread joins it. A task already running still finishes, and its Send
  // waits for it.
  void Stop();
  bool Stopped() const;

 protected:
  // Queues `task` for the user-interface thread; false when there is no
  // such thread any more (the task is then dropped).
  virtual bool Deliver(std::function<void()> task) = 0;
  // Queues `task` to run on that thread once `delay` has passed. A
  // dispatcher with no clock of its own delivers it at once.
  virtual bool DeliverAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    (void)delay;
    return Deliver(std::move(task));
  }
  virtual bool OnUiThread() const = 0;
  // Runs a Send's task made on the user-interface thread itself.
  virtual void RunHere(const std::function<void()>& task) { task(); }

 private:
  struct Call;
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// A dispatcher whose "user-interface thread" is whoever calls RunPending or
// RunUntil: the tests of the threaded cores use it in place of the window.
class QueueUiDispatcher final : public UiDispatcher {
 public:
  // Runs every queued task whose time has come; returns how many ran.
  int RunPending();
  // Runs tasks as they arrive until `done` answers true or `timeoutMs` passes.
  bool RunUntil(const std::function<bool()>& done, int timeoutMs);

 protected:
  bool Deliver(std::function<void()> task) override;
  bool DeliverAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
  // Any thread may play the user-interface thread here, so a Send always
  // waits for the queue to be run.
  bool OnUiThread() const override { return false; }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
  // Tasks posted with a delay, not yet due.
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> later_;
};

}  // namespace kalvora
