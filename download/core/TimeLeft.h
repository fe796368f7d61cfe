#pragma once
// How long a download still needs, from the speed of its last few seconds:
// the average since the start would keep a slow beginning (the connection,
// a server warming up) in the figure for the whole transfer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kalvora {

class TimeLeft {
 public:
  // Nothing is told before the transfer has run this long.
  static constexpr uint32_t kFirstEstimateMs = 2000;
  // The speed is taken over about this much of the recent past.
  static constexpr uint32_t kWindowMs = 5000;

  // Ticks are the millisecond tick clock's readings; only their
  // differences modulo 2^32 are used.
  void Start(uint32_t tick, int64_t bytes);
  // The file holds `bytes` at `tick`; readings come in time order.
  void Sample(uint32_t tick, int64_t bytes);
  // Whole seconds until `total` bytes are in, rounded up; nothing while it
  // cannot be told: too early, no total, or nothing arrived of late.
  std::optional<int64_t> SecondsLeft(int64_t total) const;

 private:
  struct Reading {
    uint32_t tick = 0;
    int64_t bytes = 0;
  };
  // Readings come at most every status refresh (250 ms): a few more than a
  // window's worth fit.
  static constexpr size_t kReadings = 32;

  // Keeps a reading and lets those older than a window go.
  void Record(uint32_t tick, int64_t bytes);
  const Reading& At(size_t fromOldest) const {
    return readings_[(first_ + fromOldest) % kReadings];
  }

  uint32_t start_ = 0;
  bool started_ = false;
  std::array<Reading, kReadings> readings_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

}  // namespace kalvora
