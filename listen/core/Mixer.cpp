/*
 * Sums the streams chunk by chunk in 32-bit integers and narrows to 16 bits only at the end, so
 * loud passages saturate instead of wrapping. The mutex is held for the whole render, so Remove
 * cannot return while a stream is being mixed.
 */
#include "listen/core/Mixer.h"

#include <algorithm>

#include "listen/core/AudioStream.h"

namespace kalvora {
namespace {

constexpr size_t kChunkFrames = 1024;

}  // namespace

Mixer::Mixer() : mix_(kChunkFrames * kEngineChannels), scratch_(kChunkFrames * kEngineChannels) {
  streams_.reserve(8);
}

void Mixer::Add(AudioStream* stream) {
  std::lock_guard lock(mutex_);
  streams_.push_back(stream);
}

void Mixer::Remove(AudioStream* stream) {
  std::lock_guard lock(mutex_);
  std::erase(streams_, stream);
}

void Mixer::Render(int16_t* out, size_t frames, std::chrono::steady_clock::time_point heardAt,
                   int sampleRate) {
  std::lock_guard lock(mutex_);
  size_t done = 0;
  while (frames > 0) {
    const size_t chunk = std::min(frames, kChunkFrames);
    // Streams add to what is there, so each chunk must start from silence.
    std::fill_n(mix_.begin(), chunk * kEngineChannels, 0);
    // At 44100 Hz the second chunk is heard 1024 / 44100 s, about 23 ms, after the first.
    const auto chunkHeardAt =
        heardAt + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(static_cast<double>(done) / sampleRate));
    for (AudioStream* stream : streams_)
      stream->Render(mix_.data(), scratch_.data(), chunk, chunkHeardAt);
    for (size_t i = 0; i < chunk * kEngineChannels; ++i) {
      out[i] = static_cast<int16_t>(std::clamp<int32_t>(mix_[i], INT16_MIN, INT16_MAX));
    }
    out += chunk * kEngineChannels;
    frames -= chunk;
    done += chunk;
  }
}

}  // namespace kalvora
