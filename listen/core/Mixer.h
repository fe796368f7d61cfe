#pragma once
// Adds up the playing streams for the output thread. The list of streams is
// guarded by a mutex that the output thread holds while it mixes one block;
// other threads hold it only to add or remove a stream, so the output thread
// never waits for long.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kalvora {

class AudioStream;

class Mixer {
 public:
  Mixer();
  void Add(AudioStream* stream);
  // Once it returns, the output thread no longer uses `stream`.
  void Remove(AudioStream* stream);
  // Output thread: fills `frames` interleaved stereo frames at
  // `sampleRate`, the first of which is heard at `heardAt`.
  void Render(int16_t* out, size_t frames, std::chrono::steady_clock::time_point heardAt,
              int sampleRate);

 private:
  std::mutex mutex_;
  std::vector<AudioStream*> streams_;
  std::vector<int32_t> mix_;
  std::vector<int16_t> scratch_;
};

}  // namespace kalvora
