#pragma once
// The download workers' latest status texts, waiting to be written into the
// list together: however many workers report, the list is updated at most
// once a refresh interval, and no worker waits for the window to do it.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kalvora {

class StatusBoard {
 public:
  using Clock = std::chrono::steady_clock;

  struct Status {
    // The worker that reported it; only ever compared.
    const void* worker = nullptr;
    // The caption of the worker's row, and the text for its status column.
    std::string row;
    std::string text;
  };

  explicit StatusBoard(std::chrono::milliseconds interval) : interval_(interval) {}

  // Any thread: `worker`'s status now, replacing one of its own not yet
  // handed over. Returns how long to wait before handing the board over
  // when nobody is due to do so yet (the caller then arranges it), nothing
  // when a hand-over is already arranged.
  std::optional<std::chrono::milliseconds> Put(const void* worker, std::string row,
                                               std::string text, Clock::time_point now);

  // Any thread: forgets `worker`'s status not yet handed over, before the
  // worker writes its row another way (its failure, its removal).
  void Drop(const void* worker);

  // The arranged hand-over: every status waiting, in the order their
  // workers first reported, and the board empty again.
  std::vector<Status> Take(Clock::time_point now);

 private:
  const std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::vector<Status> waiting_;
  bool arranged_ = false;
  std::optional<Clock::time_point> lastTake_;
};

}  // namespace kalvora
