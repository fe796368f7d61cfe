/*
 * Turns the stereo blocks sent to an output into spectrum magnitudes. Record mixes them to mono in
 * a ring indexed by a running frame number, then publishes the new total; Snapshot converts a time
 * to such a number and copies the window ending there, which Magnitudes can transform. The total
 * is loaded and later stored as separate steps, so only one thread may record at a time.
 */
#include "listen/core/SpectrumAnalyser.h"

#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kalvora {
namespace {

const std::array<float, kFftSize>& HannWindow() {
  static const std::array<float, kFftSize> window = [] {
    std::array<float, kFftSize> w{};
    for (size_t i = 0; i < kFftSize; ++i) {
      w[i] =
          static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                  static_cast<double>(kFftSize - 1)));
    }
    return w;
  }();
  return window;
}

}  // namespace

SampleTap::SampleTap(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 1), epoch_(Clock::now()) {}

double SampleTap::FramesSinceEpoch(Clock::time_point t) const {
  return std::chrono::duration<double>(t - epoch_).count() * sampleRate_;
}

void SampleTap::Store(const int16_t* frames, size_t count, int64_t at) {
  if (count > kCapacity) {
    // Only the last kCapacity samples can ever be read.
    frames += 2 * (count - kCapacity);
    // The frame number skips ahead with the pointer, so later frames keep their slots: of 20000
    // frames the first 3616 are dropped and `at` grows by 3616.
    at += static_cast<int64_t>(count - kCapacity);
    count = kCapacity;
  }
  for (size_t i = 0; i < count; ++i, ++at) {
    // Dividing by 65536 both averages the channels and scales them: two samples of -32768 give
    // exactly -1.
    const float mono =
        (static_cast<float>(frames[2 * i]) + static_cast<float>(frames[2 * i + 1])) / 65536.0f;
    ring_[static_cast<size_t>(at) % kCapacity].store(mono, std::memory_order_relaxed);
  }
  // Pairs with the acquire load in Snapshot: a reader that sees this total also sees the samples
  // stored before it.
  written_.store(at, std::memory_order_release);
}

void SampleTap::Record(const int16_t* frames, size_t count, Clock::time_point heardAt) {
  const int64_t first = written_.load(std::memory_order_relaxed);
  // At 44100 Hz, a block starting at frame 10000 and heard 0.5 s after the epoch gives 10000 -
  // 22050 = -12050. At 1 s Snapshot then computes -12050 + 44100 = 32050, which is 22050 frames
  // into the block, before clamping.
  const auto anchor = first - static_cast<int64_t>(std::floor(FramesSinceEpoch(heardAt)));
  heardAtEpoch_.store(anchor, std::memory_order_relaxed);
  Store(frames, count, first);
}

void SampleTap::Record(const int16_t* frames, size_t count) {
  heardAtEpoch_.store(kUnheard, std::memory_order_relaxed);
  Store(frames, count, written_.load(std::memory_order_relaxed));
}

void SampleTap::Snapshot(float* samples, Clock::time_point now) const {
  const int64_t written = written_.load(std::memory_order_acquire);
  const int64_t anchor = heardAtEpoch_.load(std::memory_order_relaxed);
  int64_t end = written;
  if (anchor != kUnheard) {
    end = anchor + static_cast<int64_t>(std::floor(FramesSinceEpoch(now)));
    // Not yet recorded is not yet known; overwritten is gone.
    const auto oldest = written - static_cast<int64_t>(kCapacity - kFftSize);
    // With 20000 frames written, `oldest` is 5664, whose window begins at 3616, the oldest frame
    // still in the ring. The floor of 0 keeps the lower bound from going negative early on.
    end = std::clamp(end, std::max<int64_t>(oldest, 0), written);
  }
  const int64_t begin = end - static_cast<int64_t>(kFftSize);
  for (size_t i = 0; i < kFftSize; ++i) {
    const int64_t at = begin + static_cast<int64_t>(i);
    // Before the first frame, silence.
    samples[i] =
        at < 0 ? 0.0f : ring_[static_cast<size_t>(at) % kCapacity].load(std::memory_order_relaxed);
  }
}

Fft2048::Fft2048() {
  plan_ = kiss_fftr_alloc(static_cast<int>(kFftSize), 0, nullptr, nullptr);
  if (!plan_) throw std::runtime_error("Cannot prepare the spectrum analyser");
}

Fft2048::~Fft2048() {
  if (plan_) kiss_fftr_free(plan_);
}

// The source is left without a plan, so its destructor frees nothing; it must not compute
// magnitudes until assigned a new one.
Fft2048::Fft2048(Fft2048&& other) noexcept : plan_(other.plan_) { other.plan_ = nullptr; }

Fft2048& Fft2048::operator=(Fft2048&& other) noexcept {
  if (this != &other) {
    if (plan_) kiss_fftr_free(plan_);
    plan_ = other.plan_;
    other.plan_ = nullptr;
  }
  return *this;
}

void Fft2048::Magnitudes(const float* samples, float* magnitudes) {
  const auto& window = HannWindow();
  std::array<kiss_fft_scalar, kFftSize> input{};
  for (size_t i = 0; i < kFftSize; ++i) input[i] = samples[i] * window[i];
  std::array<kiss_fft_cpx, kFftBins + 1> output{};
  kiss_fftr(static_cast<kiss_fftr_cfg>(plan_), input.data(), output.data());
  // A sine of amplitude A gives A * N / 2 at its bin, halved again by the
  // Hann window's mean of 0.5: N / 4 brings a full-scale sine to 1.
  constexpr float scale = 4.0f / static_cast<float>(kFftSize);
  // A real transform yields kFftBins + 1 values, so `output` needs that room, but the last one, at
  // half the sample rate, is not passed on.
  for (size_t k = 0; k < kFftBins; ++k) {
    magnitudes[k] = std::hypot(output[k].r, output[k].i) * scale;
  }
}

}  // namespace kalvora
