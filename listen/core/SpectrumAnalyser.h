#pragma once
// The samples a stream sent to the output, and the spectrum of them.
// The output thread records samples without a lock (each slot is an atomic);
// any other thread takes a snapshot and transforms it. A snapshot taken while
// samples arrive may mix two neighbouring blocks, which a display cannot tell.
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kalvora {

inline constexpr size_t kFftSize = 2048;
inline constexpr size_t kFftBins = kFftSize / 2;

// The output hands samples over well before they are heard (a sound
// server's buffer holds a tenth of a second), and in blocks of that size.
// So the tap keeps more than one window and remembers when its newest block
// will be heard: a snapshot is the window that ends where the listener is
// now, and moves on smoothly between the output's calls.
class SampleTap {
 public:
  using Clock = std::chrono::steady_clock;
  // Room for the window plus what an output may hold ahead of the listener.
  static constexpr size_t kCapacity = 8 * kFftSize;

  explicit SampleTap(int sampleRate);

  // Output thread: records interleaved stereo frames as their mono mix; the
  // first of them reaches the listener at `heardAt`.
  void Record(const int16_t* frames, size_t count, Clock::time_point heardAt);
  // Frames nobody listens to (pulled by a caller as fast as it wants): a
  // snapshot ends at the newest of them.
  void Record(const int16_t* frames, size_t count);
  // Any thread: the kFftSize mono samples that end where the listener is
  // at `now` (never past the newest recorded), oldest first, in -1 .. 1.
  void Snapshot(float* samples, Clock::time_point now) const;

 private:
  void Store(const int16_t* frames, size_t count, int64_t at);
  double FramesSinceEpoch(Clock::time_point t) const;

  const double sampleRate_;
  const Clock::time_point epoch_;
  std::array<std::atomic<float>, kCapacity> ring_{};
  std::atomic<int64_t> written_{0};
  // The frame heard at the epoch, counted as frames recorded; kUnheard
  // after frames that nobody listens to.
  static constexpr int64_t kUnheard = INT64_MIN;
  std::atomic<int64_t> heardAtEpoch_{kUnheard};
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
