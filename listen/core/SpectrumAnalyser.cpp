#include "listen/core/SpectrumAnalyser.h"

#include <kissfft/kiss_fftr.h>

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

void SampleTap::Record(const int16_t* frames, size_t count) {
  uint64_t at = written_.load(std::memory_order_relaxed);
  if (count > kFftSize) {
    // Only the last kFftSize samples can ever be read.
    frames += 2 * (count - kFftSize);
    at += count - kFftSize;
    count = kFftSize;
  }
  for (size_t i = 0; i < count; ++i, ++at) {
    const float mono =
        (static_cast<float>(frames[2 * i]) + static_cast<float>(frames[2 * i + 1])) / 65536.0f;
    ring_[at % kFftSize].store(mono, std::memory_order_relaxed);
  }
  written_.store(at, std::memory_order_release);
}

void SampleTap::Snapshot(float* samples) const {
  const uint64_t end = written_.load(std::memory_order_acquire);
  for (size_t i = 0; i < kFftSize; ++i) {
    samples[i] = ring_[(end + i) % kFftSize].load(std::memory_order_relaxed);
  }
}

Fft2048::Fft2048() {
  plan_ = kiss_fftr_alloc(static_cast<int>(kFftSize), 0, nullptr, nullptr);
  if (!plan_) throw std::runtime_error("Cannot prepare the spectrum analyser");
}

Fft2048::~Fft2048() {
  if (plan_) kiss_fftr_free(plan_);
}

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
  for (size_t k = 0; k < kFftBins; ++k) {
    magnitudes[k] = std::hypot(output[k].r, output[k].i) * scale;
  }
}

}  // namespace kalvora
