/*
 * Keeps at most one waiting status per worker and one hand-over arranged at a time. The caller
 * whose Put returns a delay must see that Take runs after it; until Take clears arranged_, other
 * calls to Put just store their text. The mutex guards all state that changes.
 */
#include "download/core/StatusBoard.h"

#include <algorithm>
#include <utility>

namespace kalvora {

std::optional<std::chrono::milliseconds> StatusBoard::Put(const void* worker, std::string row,
                                                          std::string text, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto mine = std::find_if(waiting_.begin(), waiting_.end(),
                           [worker](const Status& s) { return s.worker == worker; });
  if (mine != waiting_.end()) {
    mine->row = std::move(row);
    mine->text = std::move(text);
  } else {
    waiting_.push_back({worker, std::move(row), std::move(text)});
  }
  if (arranged_) return std::nullopt;
  arranged_ = true;
  if (!lastTake_) return std::chrono::milliseconds(0);
  // With an interval of 200 ms and the last Take 150.4 ms ago, 49.6 ms remain and 50 are returned.
  const auto due = *lastTake_ + interval_;
  if (due <= now) return std::chrono::milliseconds(0);
  // Rounded up, so the hand-over never comes before the interval is over.
  return std::chrono::ceil<std::chrono::milliseconds>(due - now);
}

void StatusBoard::Drop(const void* worker) {
  std::lock_guard lock(mutex_);
  std::erase_if(waiting_, [worker](const Status& s) { return s.worker == worker; });
}

std::vector<StatusBoard::Status> StatusBoard::Take(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  arranged_ = false;
  lastTake_ = now;
  return std::exchange(waiting_, {});
}

}  // namespace kalvora
