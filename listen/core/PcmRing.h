#pragma once
// A single-producer single-consumer ring of interleaved 16-bit frames: the
// decoder thread writes, the output thread reads, and neither ever waits for
// the other.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kalvora {

class PcmRing {
 public:
  PcmRing(size_t capacityFrames, size_t channels)
      : capacity_(capacityFrames), channels_(channels), samples_(capacityFrames * channels) {}

  // Producer: frames that can be written now.
  size_t Free() const {
    return capacity_ -
           (write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
  }
  // Consumer: frames that can be read now.
  size_t Available() const {
    return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
  }

  // Producer: writes up to `frames` frames; returns how many were written.
  size_t Write(const int16_t* source, size_t frames) {
    const uint64_t write = write_.load(std::memory_order_relaxed);
    const size_t count = std::min(frames, Free());
    size_t done = 0;
    while (done < count) {
      const size_t at = static_cast<size_t>((write + done) % capacity_);
      const size_t n = std::min(count - done, capacity_ - at);
      std::memcpy(&samples_[at * channels_], source + done * channels_,
                  n * channels_ * sizeof(int16_t));
      done += n;
    }
    write_.store(write + count, std::memory_order_release);
    return count;
  }

  // Consumer: reads up to `frames` frames; returns how many were read.
  size_t Read(int16_t* target, size_t frames) {
    const uint64_t read = read_.load(std::memory_order_relaxed);
    const size_t count = std::min(frames, Available());
    size_t done = 0;
    while (done < count) {
      const size_t at = static_cast<size_t>((read + done) % capacity_);
      const size_t n = std::min(count - done, capacity_ - at);
      std::memcpy(target + done * channels_, &samples_[at * channels_],
                  n * channels_ * sizeof(int16_t));
      done += n;
    }
    read_.store(read + count, std::memory_order_release);
    return count;
  }

  // Producer: the running count of frames written, for marking a point the
  // consumer should skip to.
  uint64_t WriteCount() const { return write_.load(std::memory_order_relaxed); }
  // Consumer: drops everything written before `writeCount`.
  void SkipTo(uint64_t writeCount) {
    if (writeCount > read_.load(std::memory_order_relaxed))
      read_.store(writeCount, std::memory_order_release);
  }

 private:
  const size_t capacity_;
  const size_t channels_;
  std::vector<int16_t> samples_;
  std::atomic<uint64_t> write_{0};
  std::atomic<uint64_t> read_{0};
};

}  // namespace kalvora
