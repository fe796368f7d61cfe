#pragma once
// The last 2048 samples a stream sent to the output, and the spectrum of them.
// The output thread records samples without a lock (each slot is an atomic);
// any other thread takes a snapshot and transforms it. A snapshot taken while
// samples arrive may mix two neighbouring blocks, which a display cannot tell.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kalvora {

inline constexpr size_t kFftSize = 2048;
inline constexpr size_t kFftBins = kFftSize / 2;

class SampleTap {
 public:
  // Output thread: records interleaved stereo frames as their mono mix.
  void Record(const int16_t* frames, size_t count);
  // Any thread: the last kFftSize mono samples, oldest first, in -1 .. 1.
  void Snapshot(float* samples) const;

 private:
  std::array<std::atomic<float>, kFftSize> ring_{};
  std::atomic<uint64_t> written_{0};
};

// One kiss_fftr plan, with the Hann window and the scaling applied.
class Fft2048 {
 public:
  Fft2048();  // throws std::runtime_error when the plan cannot be made
  ~Fft2048();
  Fft2048(Fft2048&& other) noexcept;
  Fft2048& operator=(Fft2048&& other) noexcept;
  Fft2048(const Fft2048&) = delete;
  Fft2048& operator=(const Fft2048&) = delete;

  // kFftBins magnitudes of kFftSize samples: a full-scale sine gives about 1
  // at its bin. Not to be called on one object from two threads at once.
  void Magnitudes(const float* samples, float* magnitudes);

 private:
  void* plan_ = nullptr;  // kiss_fftr_cfg
};

}  // namespace kalvora
