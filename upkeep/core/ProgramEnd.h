#pragma once
// The abrupt end that the update window and the error report need: the
// process stops where it is, without the saves of an orderly close.
#include <atomic>
#include <functional>
#include <utility>

namespace kalvora {

// Ends the process at once: no saves, no destructors, no exit handlers.
[[noreturn]] void EndProcessNow(int code = 0);

// Runs an end exactly once, however many threads ask for it and when.
class EndOnce {
 public:
  explicit EndOnce(std::function<void()> end) : end_(std::move(end)) {}
  void operator()() {
    if (!done_.exchange(true)) end_();
  }

 private:
  std::atomic<bool> done_{false};
  std::function<void()> end_;
};

}  // namespace kalvora
