#include "download/core/TimeLeft.h"

#include <cmath>

namespace kalvora {

void TimeLeft::Start(uint32_t tick, int64_t bytes) {
  start_ = tick;
  started_ = true;
  first_ = 0;
  count_ = 0;
  Record(tick, bytes);
}

void TimeLeft::Sample(uint32_t tick, int64_t bytes) {
  if (!started_) {
    Start(tick, bytes);
    return;
  }
  Record(tick, bytes);
}

void TimeLeft::Record(uint32_t tick, int64_t bytes) {
  if (count_ == kReadings) {
    first_ = (first_ + 1) % kReadings;
    --count_;
  }
  readings_[(first_ + count_) % kReadings] = {tick, bytes};
  ++count_;
  // The oldest reading that still leaves a whole window after it stays as
  // the window's start; older ones go.
  while (count_ > 2 && tick - At(1).tick >= kWindowMs) {
    first_ = (first_ + 1) % kReadings;
    --count_;
  }
}

std::optional<int64_t> TimeLeft::SecondsLeft(int64_t total) const {
  if (!started_ || count_ < 2 || total <= 0) return std::nullopt;
  const Reading& oldest = At(0);
  const Reading& newest = At(count_ - 1);
  if (newest.tick - start_ < kFirstEstimateMs) return std::nullopt;
  const uint32_t spanMs = newest.tick - oldest.tick;
  const int64_t arrived = newest.bytes - oldest.bytes;
  if (spanMs == 0 || arrived <= 0) return std::nullopt;
  const int64_t left = total - newest.bytes;
  if (left <= 0) return 0;
  // In floating point: a hostile server's total may be near the top of
  // 64 bits, where the product of whole numbers would overflow.
  const double seconds =
      static_cast<double>(left) * spanMs / (static_cast<double>(arrived) * 1000.0);
  if (seconds >= 1e12) return std::nullopt;
  return static_cast<int64_t>(std::ceil(seconds));
}

}  // namespace kalvora
